/*
 * Runs AgentDetails::make on small screenshots and recordings written to a temporary folder, then
 * compares its reference lines, its file list and sampled pixels of the written pages with values
 * worked out by hand. A test usually puts a capture in Captures, saves a ClipTimeline for it
 * through mark(), and passes make() the capture's path and an export path in Shared. The timeline
 * has to be saved before make() runs, because make() is handed nothing but paths. The export
 * itself is not created: its name alone supplies the heading line and the stem of the page names,
 * while the pages land beside it.
 */
#include "platform/FileErrors.h"
#include "sharing/AgentDetails.h"
#include "support/FfmpegRun.h"
#include "support/StillMark.h"
#include "support/TempFolder.h"

#include <QColorSpace>
#include <QColorTransform>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

using namespace glimmet;

namespace {

// The background grey of a page, 0.09 × 255 ≈ 23 in each channel. The recording test compares it
// exactly to prove that a neighbour's place stayed empty.
const QColor kPage = QColor::fromRgbF(0.09f, 0.09f, 0.09f);

// A mark of one sample is a tap. Without an end it stays once it has appeared; with one it is
// temporary, which decides whether a plain screenshot reports it.
ClipTimeline::Mark tapAt(QPointF point, double time = 0, std::optional<double> end = std::nullopt) {
    ClipTimeline::Mark mark;
    mark.samples.append({point, time});
    mark.end = end;
    return mark;
}

// GoogleTest builds a new fixture for each test, so the temporary folder is fresh and page names
// such as Glim-1-01-marked can recur without meeting pages of another test.
class AgentDetailsTest : public ::testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(temp.file("Captures"));
        QDir().mkpath(temp.file("Shared"));
    }
    QString capture(const QString& name) const { return temp.file("Captures/" + name); }
    QString exported(const QString& name) const { return temp.file("Shared/" + name); }
    // The save is checked with EXPECT because an ASSERT returns without a value and so can't stand
    // in a function that returns one.
    QString png(const QString& name, QSize size, QColor color = QColor(30, 60, 200)) const {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        EXPECT_TRUE(image.save(capture(name)));
        return capture(name);
    }
    // A failed ASSERT here leaves only this helper: the calling test is marked as failed but runs
    // on.
    static void mark(const QString& media, const ClipTimeline& timeline) { ASSERT_TRUE(timeline.save(media).ok()); }
    // 4 s at 30 frames a second, 160 x 120, every frame's grey telling its number (losslessly kept).
    QString numberedRecording() const {
        const QString path = capture("r.mp4");
        // Luma steps by 16 and starts over after 12 frames, with both chroma planes at the neutral
        // 128, so a frame reads as a plain grey. A quarter second is 7 or 8 frames, which never
        // lands on the same step of the cycle. Limited-range luma spans 219 steps, so frame 33 (33
        // mod 12 = 9) shows as 144 × 255 / 219 ≈ 168, and adjacent levels lie about 19 apart, well
        // beyond the tolerance of 3.
        const QString error = runFfmpeg({"-f", "lavfi", "-i",
                                         "nullsrc=s=160x120:r=30,geq=lum='16+mod(N,12)*16':cb=128:cr=128,"
                                         "format=yuv420p",
                                         "-t", "4", "-c:v", "libx264", "-qp", "0", "-preset", "veryfast", path});
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return path;
    }
    // The grey of frame n as shown in RGB.
    static int greyOfFrame(int n) { return int(std::lround((n % 12) * 16 * 255.0 / 219)); }
    QStringList exportedFiles() const { return QDir(temp.file("Shared")).entryList(QDir::Files); }

    TempFolder temp;
};

}  // namespace

// Nothing to report is a success with an empty result, not a failure. The first two captures can't
// be decoded, so make() must settle that there are no marks without letting the unreadable media
// fail the call.
TEST_F(AgentDetailsTest, CapturesWithNothingToReportGiveTheEmptyResult) {
    struct Case {
        const char* name;
        std::function<QString()> make;
    };
    // Each case is a function rather than a path, so its files are written inside the loop, under
    // that case's trace.
    const Case cases[] = {
        {"no sidecar, unreadable media",
         [&] {
             temp.write("Captures/a.png", "not a picture");
             return capture("a.png");
         }},
        {"sidecar without marks, unreadable media",
         [&] {
             temp.write("Captures/b.mp4", "not a movie");
             ClipTimeline timeline;
             timeline.trimStart = 1;
             mark(capture("b.mp4"), timeline);
             return capture("b.mp4");
         }},
        {"a screenshot with only temporary marks",
         [&] {
             const QString still = png("c.png", {100, 100});
             ClipTimeline timeline;
             // The tap ends after one second. A screenshot with neither voice nor holds has no
             // running time in which a temporary mark could be shown, so these marks yield no
             // rows.
             timeline.marks = {tapAt({0.5, 0.5}, 0, 1.0), stillMark({{0.1, 0.1}, {0.9, 0.9}}, 2.0)};
             mark(still, timeline);
             return still;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = c.make();
        const Result<AgentDetails> details = AgentDetails::make(source, exported("Glim-1-01-marked.png"));
        ASSERT_TRUE(details.ok()) << details.failure().message.toStdString();
        EXPECT_TRUE(details->isEmpty());
    }
    // Checked once after all three cases: an empty result must not leave a page in Shared either.
    EXPECT_TRUE(exportedFiles().isEmpty());
}

TEST_F(AgentDetailsTest, AScreenshotTapIsNamedInPixelsBesideItsPage) {
    const QString still = png("s.png", {1179, 2556});
    ClipTimeline timeline;
    timeline.marks = {stillMark({{0.5, 0.25}})};
    mark(still, timeline);
    const Result<AgentDetails> details = AgentDetails::make(still, exported("Glim-ABCD1234-01-marked.png"));
    ASSERT_TRUE(details.ok()) << details.failure().message.toStdString();
    EXPECT_EQ(details->references, QStringList({"Glim-ABCD1234-01-marked.png · 1179×2556 px from top left",
                                                "Glim-ABCD1234-01-marked-details-1.png", "A   Tap at (589, 639)"}));
    EXPECT_EQ(details->files, QStringList({exported("Glim-ABCD1234-01-marked-details-1.png")}));
    EXPECT_EQ(QImage(details->files.value(0)).size(), QSize(1200, 556));

    // The token is already cancelled when make() receives it. The export is numbered 02 this time
    // because the page for 01 exists by now, and an existing page is not drawn again, which could
    // let the call succeed.
    const Result<AgentDetails> cancelled = AgentDetails::make(still, exported("Glim-ABCD1234-02-marked.png"), [] {
        const CancelToken token = CancelToken::make();
        token.cancel();
        return token;
    }());
    ASSERT_FALSE(cancelled.ok());
    EXPECT_TRUE(fileErrors::isCancelled(cancelled.failure()));
}

TEST_F(AgentDetailsTest, AWideGamutScreenshotIsShownInTheSheetsOwnColours) {
    // A phone's screenshot comes tagged Display P3; the page is sRGB, so its colours must be converted.
    QImage tagged(QSize(600, 400), QImage::Format_RGB32);
    const QColor p3(200, 110, 60);
    tagged.fill(p3);
    tagged.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    ASSERT_TRUE(tagged.save(capture("p3.png")));
    ClipTimeline timeline;
    // The tap sits near a corner, which leaves most of the picture free of ink for the pixel
    // counts below.
    timeline.marks = {stillMark({{0.9, 0.9}})};
    mark(capture("p3.png"), timeline);
    const Result<AgentDetails> details = AgentDetails::make(capture("p3.png"), exported("Glim-1-01-marked.png"));
    ASSERT_TRUE(details.ok()) << details.failure().message.toStdString();

    const QColor srgb = QColorSpace(QColorSpace::DisplayP3).transformationToColorSpace(QColorSpace::SRgb).map(p3);
    // near() allows 2 per channel, so a pixel can match both colours only if they differ by at
    // most 4 in every channel. A summed difference above 8 in red and green puts at least one of
    // them beyond 4, and the two counts can't overlap.
    ASSERT_GT(std::abs(srgb.red() - p3.red()) + std::abs(srgb.green() - p3.green()), 8)
        << "the fixture must tell them apart";
    const QImage page(details->files.value(0));
    ASSERT_FALSE(page.isNull());
    auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
               std::abs(a.blue() - b.blue()) <= 2;
    };
    // Both counts run over the whole page, so the test needs no knowledge of where the picture is
    // placed.
    int converted = 0, raw = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor pixel = page.pixelColor(x, y);
            converted += near(pixel, srgb);
            raw += near(pixel, p3);
        }
    // The page has 1200 × 556 = 667,200 pixels, so this asks for about 3% in the converted colour,
    // while a single pixel left in the raw Display P3 values fails the next check.
    EXPECT_GT(converted, 20'000);
    EXPECT_EQ(raw, 0);
}

TEST_F(AgentDetailsTest, MarksGoThreeToAPageAndAnExistingPageIsListedButNotRedrawn) {
    const QString still = png("s.png", {600, 400});
    ClipTimeline timeline;
    // Four marks fill one page of three rows, 3 × 556 = 1668 high, and start a second. In pixels
    // of the 600 × 400 picture, 0.1 and 0.9 become 60 and 540 across, 40 and 360 down.
    timeline.marks = {stillMark({{0.1, 0.1}}), stillMark({{0.9, 0.1}}), stillMark({{0.1, 0.9}}),
                      stillMark({{0.9, 0.9}})};
    mark(still, timeline);
    // The text isn't a PNG, so a redrawn second page could not be mistaken for the one that was
    // there.
    temp.write("Shared/Glim-1-01-marked-details-2.png", "kept");
    const Result<AgentDetails> details = AgentDetails::make(still, exported("Glim-1-01-marked.png"));
    ASSERT_TRUE(details.ok()) << details.failure().message.toStdString();
    EXPECT_EQ(details->references,
              QStringList({"Glim-1-01-marked.png · 600×400 px from top left", "Glim-1-01-marked-details-1.png",
                           "A   Tap at (60, 40)", "B   Tap at (540, 40)", "C   Tap at (60, 360)",
                           "Glim-1-01-marked-details-2.png", "D   Tap at (540, 360)"}));
    EXPECT_EQ(details->files,
              QStringList({exported("Glim-1-01-marked-details-1.png"), exported("Glim-1-01-marked-details-2.png")}));
    EXPECT_EQ(QImage(details->files.value(0)).size(), QSize(1200, 1668));
    EXPECT_EQ(temp.read("Shared/Glim-1-01-marked-details-2.png"), "kept");

    // Made again without the second page, the first stays as it was drawn and the second is drawn.
    const QByteArray first = temp.read("Shared/Glim-1-01-marked-details-1.png");
    ASSERT_TRUE(QFile::remove(exported("Glim-1-01-marked-details-2.png")));
    const Result<AgentDetails> again = AgentDetails::make(still, exported("Glim-1-01-marked.png"));
    ASSERT_TRUE(again.ok());
    // The result is the same whether a page was found or drawn; only the files on disk tell the
    // two runs apart.
    EXPECT_EQ(*again, *details);
    EXPECT_EQ(temp.read("Shared/Glim-1-01-marked-details-1.png"), first);
    EXPECT_EQ(QImage(details->files.value(1)).size(), QSize(1200, 556));
}

// The letter is the position modulo 26 and the number is the round, left out in the first: 51
// gives 25 and round 2, so Z2, and 52 starts round 3 with A3.
TEST(AgentDetailsLabels, LettersThenLettersWithTheRound) {
    const std::pair<qsizetype, const char*> cases[] = {{0, "A"},   {2, "C"},   {25, "Z"},
                                                       {26, "A2"}, {51, "Z2"}, {52, "A3"}};
    for (const auto& [position, label] : cases) EXPECT_EQ(AgentDetails::label(position), label) << position;
}

// Rows of a recording show the exact frame at the mark's moment, with the frames a quarter second
// before and after where the clip has them.
TEST_F(AgentDetailsTest, ARecordingShowsEachMarkAtItsMomentWithItsNeighbours) {
    const QString movie = numberedRecording();
    ClipTimeline timeline;
    // Reported times count from the trim start, so the mark at 3.25 s reads 0:02.250.
    timeline.trimStart = 1;
    // The marks are deliberately out of time order. Rows and letters follow the moments, so the
    // second mark here, at 1.1 s, becomes A.
    timeline.marks = {tapAt({0.5, 0.5}, 3.25), tapAt({0.25, 0.5}, 1.1), tapAt({0.75, 0.5}, 3.9)};
    mark(movie, timeline);
    const Result<AgentDetails> details = AgentDetails::make(movie, exported("Glim-1-01-marked.mp4"));
    ASSERT_TRUE(details.ok()) << details.failure().message.toStdString();
    EXPECT_EQ(details->references, QStringList({"Glim-1-01-marked.mp4 · 160×120 px from top left",
                                                "Glim-1-01-marked-details-1.png", "A   0:00.100 · Tap at (40, 60)",
                                                "B   0:02.250 · Tap at (80, 60)", "C   0:02.900 · Tap at (120, 60)"}));
    const QImage page(details->files.value(0));
    // A recording's row is 772 high, taller than a screenshot's 556, as it also holds the two
    // neighbouring frames.
    ASSERT_EQ(page.size(), QSize(1200, 3 * 772));
    // Left in GLIMMET_LOOK_DIR when it is set, to be looked at.
    if (const QString look = qEnvironmentVariable("GLIMMET_LOOK_DIR"); !look.isEmpty())
        page.save(look + "/recording-page.png");

    struct Row {
        int frame;  // at the composed time of the mark
        std::optional<int> before, after;
    };
    // Clip times 1.1, 3.25 and 3.9 s: frames 33, 97 and 117; a quarter second on each side where it
    // stays inside 1 ..< 4 s.
    const Row rows[] = {{33, std::nullopt, 40}, {97, 90, 105}, {117, 109, std::nullopt}};
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        const int top = r * 772;
        const auto grey = [&](int x, int y) { return page.pixelColor(x, top + y).green(); };
        // The point lies in the middle of the row's close-up. A quarter second is 7.5 frames, so a
        // frame chosen wrongly by even one step misses the expected grey by about 19.
        EXPECT_NEAR(grey(774, 299), greyOfFrame(rows[r].frame), 3);
        // The numbers are the left edges of the two neighbour pictures, and 195 further right is
        // well inside them. At 1.1 s the earlier moment, 0.85 s, falls before the trim, and at 3.9
        // s the later one, 4.15 s, falls past the end. Those places must show the bare page, not
        // the nearest frame.
        const std::pair<int, std::optional<int>> neighbours[] = {{372, rows[r].before}, {786, rows[r].after}};
        for (const auto& [x, frame] : neighbours) {
            if (frame)
                EXPECT_NEAR(grey(x + 195, 662), greyOfFrame(*frame), 3) << x;
            else
                EXPECT_EQ(page.pixelColor(x + 195, top + 662).rgb(), kPage.rgb()) << x;
        }
    }
}

// Marks a hundredth of a second apart fill more pages than are gathered in one pass over the
// movie: the later pages' frames come round again, and every row still shows its own.
TEST_F(AgentDetailsTest, ManyPagesOfMarksCloseTogetherEachShowTheirOwnFrames) {
    const QString movie = numberedRecording();
    ClipTimeline timeline;
    constexpr int kMarks = 26;
    // The marks run from 1.00 to 1.25 s, so both neighbours exist for all of them. Several marks
    // share a frame: 1.00 to 1.03 s all show frame 30, and 1.04 s is the first to show 31.
    const auto timeOf = [](int i) { return 1.0 + 0.01 * i; };
    for (int i = 0; i < kMarks; ++i) timeline.marks.append(tapAt({0.5, 0.5}, timeOf(i)));
    mark(movie, timeline);
    const Result<AgentDetails> details = AgentDetails::make(movie, exported("Glim-1-01-marked.mp4"));
    ASSERT_TRUE(details.ok()) << details.failure().message.toStdString();
    // The division rounds up: 28 / 3 gives 9 pages, the last with two rows.
    ASSERT_EQ(details->files.size(), (kMarks + 2) / 3);
    // The frame shown at a clip time: the last one starting at or before it.
    const auto frameAt = [](double t) { return int(std::llround(t * 60000) / 2000); };
    for (int i = 0; i < kMarks; ++i) {
        SCOPED_TRACE(i);
        const QImage page(details->files.value(i / 3));
        ASSERT_FALSE(page.isNull());
        const int top = (i % 3) * 772;
        const auto grey = [&](int x, int y) { return page.pixelColor(x, top + y).green(); };
        // frameAt counts in 60,000ths of a second, 2000 to a frame. Rounding to that unit before
        // dividing keeps a time such as 1.1 s, stored inexactly, from slipping below its boundary
        // into frame 32.
        EXPECT_NEAR(grey(774, 299), greyOfFrame(frameAt(timeOf(i))), 3);
        EXPECT_NEAR(grey(372 + 195, 662), greyOfFrame(frameAt(timeOf(i) - 0.25)), 3);
        EXPECT_NEAR(grey(786 + 195, 662), greyOfFrame(frameAt(timeOf(i) + 0.25)), 3);
    }
}

TEST_F(AgentDetailsTest, ARecordingWhoseMarksAllComeAfterItsTrimIsEmpty) {
    const QString movie = numberedRecording();
    ClipTimeline timeline;
    timeline.trimEnd = 2;
    // The first mark falls exactly on the trim end, which shows that the end is exclusive.
    timeline.marks = {tapAt({0.5, 0.5}, 2.0), tapAt({0.5, 0.5}, 3.0)};
    mark(movie, timeline);
    const Result<AgentDetails> details = AgentDetails::make(movie, exported("Glim-1-01-marked.mp4"));
    ASSERT_TRUE(details.ok()) << details.failure().message.toStdString();
    EXPECT_TRUE(details->isEmpty());
}

TEST_F(AgentDetailsTest, ANarratedScreenshotRunsForItsHoldsAndATimedStillRow) {
    const QString still = png("n.png", {300, 200});
    ClipTimeline timeline;
    timeline.voice = {{0, "n-voice-1.wav"}};
    // The holds add up to 3.5 s, yet the mark at 3.52 s is still reported and the one at 3.6 s is
    // not, so the clip must end between those two moments.
    timeline.holds = QList<ClipTimeline::Hold>{{0, 2}, {0, 1.5}};
    // The last mark is temporary but is reported here, because this screenshot has a running time.
    // It comes first by time and takes the letter A.
    timeline.marks = {tapAt({0.5, 0.5}, 3.52), tapAt({0.2, 0.2}, 3.6), tapAt({0.8, 0.8}, 1, 2)};
    mark(still, timeline);
    const Result<AgentDetails> details = AgentDetails::make(still, exported("Glim-1-01-marked.mp4"));
    ASSERT_TRUE(details.ok()) << details.failure().message.toStdString();
    EXPECT_EQ(details->references,
              QStringList({"Glim-1-01-marked.mp4 · 300×200 px from top left", "Glim-1-01-marked-details-1.png",
                           "A   0:01.000 · Tap at (240, 160)", "B   0:03.520 · Tap at (150, 100)"}));
    // The lines carry times, yet the rows keep the still height of 556, since there are no
    // neighbouring frames to show.
    EXPECT_EQ(QImage(details->files.value(0)).size(), QSize(1200, 2 * 556));
}
