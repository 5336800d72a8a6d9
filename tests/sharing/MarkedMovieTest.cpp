/*
 * Renders captures to movies with MarkedMedia::movie and inspects the files with ffprobe, ffmpeg
 * and the probe helpers. Fixtures makes the recordings and a voice once; a test copies what it
 * needs into its own Captures folder, beside a JSON sidecar with trims, holds, marks and voices.
 * The movie tests cover copied packets, a still's scheduled frames and a full new encoding. The
 * tests of the frame schedule and of InkOverlayCache need no movie; overlays are compared with a
 * reading of the whole picture. Two tests run the render on a second thread, to cancel it or sweep
 * its folder meanwhile.
 */
#include "editing/ClipPlayback.h"
#include "media/Composition.h"
#include "platform/FileErrors.h"
#include "sharing/InkOverlayCache.h"
#include "sharing/MarkedMedia.h"
#include "store/ActiveWriters.h"
#include "store/ThoughtShelf.h"
#include "support/AudioProbe.h"
#include "support/FfmpegRun.h"
#include "support/MovieProbe.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
}

#include <cmath>
#include <functional>
#include <map>
#include <future>

using namespace glimmet;

namespace {

using Mark = ClipTimeline::Mark;

// One sample with an end. The tap is visible from time up to, but not including, end.
Mark tap(QPointF at, double time, double end) { return Mark{{{at, time}}, end}; }

// Recordings and voices made once for every case.
class Fixtures {
public:
    // Built on first use and kept until the program exits, so the slow ffmpeg runs happen once and
    // the paths stay valid for later tests.
    static Fixtures& shared() {
        static Fixtures fixtures;
        return fixtures;
    }
    QString path(const QString& name) const { return m_folder.file(name); }
    const QString& error() const { return m_error; }

private:
    // runFfmpeg gives back an error text, empty on success. Joining the texts lets SetUp check all
    // the runs with one comparison.
    Fixtures() {
        // A keyframe every second and B-frames, as a device's recording has them.
        m_error += runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=30", "-t", "15", "-g", "30", "-pix_fmt",
                              "yuv420p", "-c:v", "libx264", "-preset", "veryfast", m_folder.file("rec.mp4")});
        // The same packets, shown turned a quarter.
        m_error += runFfmpeg(
            {"-i", m_folder.file("rec.mp4"), "-c", "copy", "-metadata:s:v", "rotate=90", m_folder.file("turned.mp4")});
        // Odd sides and full colour resolution, which the render scales to even 4:2:0.
        m_error +=
            runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=30", "-t", "2", "-vf", "scale=641:361",
                       "-pix_fmt", "yuv444p", "-c:v", "libx264", "-preset", "veryfast", m_folder.file("odd.mp4")});
        // The tone is loud almost from its first sample, which lets a test find in the rendered
        // sound where the voice starts.
        m_error += runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=3", "-ac", "1",
                              "-c:a", "pcm_s16le", m_folder.file("voice.wav")});
    }

    TempFolder m_folder;
    QString m_error;
};

// A capture folder as the store lays it out: captures at the root, renders in "Rendered".
struct Captures {
    TempFolder root;
    std::shared_ptr<ActiveWriters> writers = ActiveWriters::create();

    Captures() { QDir(root.path()).mkpath(QStringLiteral("Rendered")); }

    // Copies the recording, so a test works on its own file and not on the shared one. The sidecar
    // takes the capture's base name: rec.mp4 is described by rec.json.
    QString capture(const QString& name, const QString& fixture, const QByteArray& sidecar) const {
        QFile::copy(Fixtures::shared().path(fixture), root.file(name));
        root.write(QFileInfo(name).completeBaseName() + QStringLiteral(".json"), sidecar);
        return root.file(name);
    }
    // The copy gets the name the sidecars refer to, such as rec-voice-1.wav. Without this call a
    // sidecar that lists the voice points at a file that is not there.
    QString voice(const QString& capture) const {
        const QString name = QFileInfo(capture).completeBaseName() + QStringLiteral("-voice-1.wav");
        QFile::copy(Fixtures::shared().path(QStringLiteral("voice.wav")), root.file(name));
        return name;
    }
    QString rendered(const QString& name = QStringLiteral("out.mp4")) const {
        return root.file(QStringLiteral("Rendered/") + name);
    }
    // Also lists the temporary file while a render is writing it. Comparing with out.mp4 alone
    // therefore shows that it did not stay behind.
    QStringList renders() const { return QDir(root.file(QStringLiteral("Rendered"))).entryList(QDir::Files); }
};

QJsonObject probeJson(const QString& path, const QStringList& what) {
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"), QStringList{"-v", "error"} + what + QStringList{"-of", "json", path});
    if (!ffprobe.waitForFinished(120000)) return {};
    return QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
}

// Returns the first stream of that kind, or an empty object when there is none, which is how the
// tests see that a movie has no sound.
QJsonObject stream(const QString& path, const char* kind) {
    for (const auto& s : probeJson(path, {"-show_streams"}).value("streams").toArray())
        if (s.toObject().value("codec_type").toString() == QLatin1String(kind)) return s.toObject();
    return {};
}

// The digests of a movie's video packets in file order, as copied.
QStringList packetDigests(const QString& path) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-i", path, "-map", "0:v:0", "-c", "copy", "-f", "framemd5", "-"});
    if (!ffmpeg.waitForFinished(120000)) return {};
    QStringList digests;
    for (const QByteArray& line : ffmpeg.readAllStandardOutput().split('\n')) {
        if (line.startsWith('#') || line.trimmed().isEmpty()) continue;
        // The last field is the digest. The fields before it include timestamps, which a trim
        // shifts, so keeping them would make identical packets look different.
        digests << QString::fromLatin1(line.split(',').last().trimmed());
    }
    return digests;
}

// The picture shown at `seconds`, as decoded by ffmpeg.
QImage pictureAt(const QString& movie, double seconds, const TempFolder& scratch) {
    const QString png = scratch.file(QStringLiteral("at-%1.png").arg(seconds));
    // With -ss after the input, ffmpeg decodes from the beginning and drops what comes earlier, so
    // the result does not depend on where the keyframes lie. A failed run gives a null image.
    if (!runFfmpeg({"-i", movie, "-ss", QString::number(seconds), "-frames:v", "1", png}).isEmpty()) return {};
    return QImage(png).convertToFormat(QImage::Format_RGB32);
}

// Encoding and 4:2:0 colour shift the values, so each channel has slack around (255, 122, 18):
// (230, 140, 60) is 25, 18 and 42 off and still passes.
bool isCoreOrange(QColor c) {
    return std::abs(c.red() - 255) < 45 && std::abs(c.green() - 122) < 45 && std::abs(c.blue() - 18) < 60;
}

// Success, or the failure's text.
::testing::AssertionResult succeeded(const Result<void>& result) {
    if (result) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << result.failure().domain.toStdString() << " " << result.failure().code
                                         << ": " << result.failure().message.toStdString();
}

class MarkedMovie : public ::testing::Test {
protected:
    // A failed ASSERT here skips the test body, so a fixture that could not be made shows as
    // ffmpeg's own text and not as a puzzling failure later on.
    void SetUp() override { ASSERT_EQ(Fixtures::shared().error(), QString()); }
};

}  // namespace

// The ink, trims and a fixed frame rate need every picture made again.
TEST_F(MarkedMovie, ReencodesTrimmedInkAtThirtyFramesASecondWithTheMarkAtItsTime) {
    Captures captures;
    // Trimming to 2 through 10 leaves 8 seconds, or 240 frames at 30 a second. Marks carry the
    // recording's times, so the tap from 3.0 to 4.0 shows from 1.0 to 2.0 in the movie.
    const QString source = captures.capture("rec.mp4", "rec.mp4", R"({"trimStart": 2, "trimEnd": 10, "marks": [
        {"samples": [{"point": [0.5, 0.5], "time": 3.0}], "end": 4.0}], "voice": []})");
    ASSERT_TRUE(succeeded(MarkedMedia::movie(source, captures.rendered(), *captures.writers)));

    const MovieProbe probe = MovieProbe::of(captures.rendered());
    ASSERT_TRUE(probe.ok);
    EXPECT_EQ(probe.codec, "h264");
    EXPECT_EQ(probe.profile, "High");
    EXPECT_EQ(stream(captures.rendered(), "video").value("r_frame_rate").toString(), "30/1");
    EXPECT_NEAR(probe.duration, 8.0, 1e-3);
    EXPECT_EQ(probe.frames, 240);
    EXPECT_TRUE(stream(captures.rendered(), "audio").isEmpty());

    // The tap, a ring of radius 19·k about the centre (k = 640 / 600), shows from 1.0 s in.
    const int ring = int(std::lround(320 + 19 * 640.0 / 600));
    // This is frame 29, the last one before the tap at frame 30, so ink that comes a single frame
    // early is caught.
    const QImage before = pictureAt(captures.rendered(), 29.0 / 30, captures.root);
    const QImage at = pictureAt(captures.rendered(), 1.0, captures.root);
    ASSERT_FALSE(before.isNull());
    ASSERT_FALSE(at.isNull());
    at.save(QStringLiteral("/tmp/marked-movie-at-1s.png"));
    EXPECT_FALSE(isCoreOrange(before.pixelColor(ring, 180)));
    EXPECT_TRUE(isCoreOrange(at.pixelColor(ring, 180))) << at.pixelColor(ring, 180).name().toStdString();
    EXPECT_EQ(captures.renders(), QStringList{"out.mp4"});
}

// A recording whose pictures are scaled on the way in gets its ink over the scaled picture.
TEST_F(MarkedMovie, ScalesOddSizedPicturesAndInksThemWhereTheMarksAre) {
    Captures captures;
    // Without trims the mark keeps its time, and 2 seconds give 60 frames. 4:2:0 stores colour for
    // blocks of 2 x 2 pixels, so each odd side grows by one: 641 x 361 becomes 642 x 362.
    const QString source = captures.capture("odd.mp4", "odd.mp4", R"({"marks": [
        {"samples": [{"point": [0.25, 0.5], "time": 1.0}], "end": 1.5}], "voice": []})");
    ASSERT_TRUE(succeeded(MarkedMedia::movie(source, captures.rendered(), *captures.writers)));
    const MovieProbe probe = MovieProbe::of(captures.rendered());
    ASSERT_TRUE(probe.ok);
    EXPECT_EQ(probe.width, 642);
    EXPECT_EQ(probe.height, 362);
    EXPECT_EQ(probe.frames, 60);
    EXPECT_EQ(stream(captures.rendered(), "video").value("pix_fmt").toString(), "yuv420p");

    // The ring of radius 19·k (k = 642 / 600) about (160.5, 181), from 1.0 s; elsewhere the recording.
    const int ring = int(std::lround(160.5 + 19 * 642.0 / 600));
    const QImage before = pictureAt(captures.rendered(), 29.0 / 30, captures.root);
    const QImage at = pictureAt(captures.rendered(), 1.2, captures.root);
    const QImage recorded = pictureAt(source, 1.2, captures.root);
    ASSERT_FALSE(before.isNull() || at.isNull() || recorded.isNull());
    at.save(QStringLiteral("/tmp/marked-movie-odd-at-1.2s.png"));
    EXPECT_FALSE(isCoreOrange(before.pixelColor(ring, 181)));
    EXPECT_TRUE(isCoreOrange(at.pixelColor(ring, 181))) << at.pixelColor(ring, 181).name().toStdString();
    // Scaling the recorded picture with Qt comes close to the render's background without
    // equalling it after encoding, so the check below takes a mean difference and not an exact
    // match.
    const QImage expected = recorded.scaled(at.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double difference = 0;
    qsizetype count = 0;
    // The columns start at 320, well to the right of the ring around 160, so only picture without
    // ink is compared.
    for (int y = 0; y < at.height(); ++y)
        for (int x = 320; x < at.width(); ++x, ++count) {
            const QRgb a = at.pixel(x, y), b = expected.pixel(x, y);
            difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        }
    // count holds pixels, so the factor of three turns the sum into a mean for each colour
    // channel, which must stay under 8 of 255.
    EXPECT_LT(difference / (3.0 * double(count)), 8.0);
}

// Without ink, holds or freezes the pictures are the recording's own packets, cut to the trims.
TEST_F(MarkedMovie, CopiesTheRecordingsPacketsCutToTheTrims) {
    const QStringList source = packetDigests(Fixtures::shared().path("rec.mp4"));
    // 15 seconds at 30 frames make about 450 packets. The last case starts at packet 420, and mid
    // past the end of a shorter list would return nothing to compare with.
    ASSERT_GT(source.size(), 400);
    struct Case {
        const char* sidecar;
        // Where the voice placed at 2 s sounds in the movie; none without a voice.
        std::optional<double> voiceAt;
        double duration;
        int frames;
        // The first packet copied: the keyframe at or before the start.
        int firstPacket;
        const char* fixture = "rec.mp4";
        int rotation = 0;
    };
    // Keyframes fall on every 30th packet, at whole seconds. A start at 2.5 is frame 75, so
    // copying begins at packet 60, yet the 15 frames before the trim must not add to the 75
    // expected. In the same way 14.2 is frame 426 and copying begins at 420. A voice placed at 2
    // has already begun when the movie starts at 2.5, and therefore sounds from 0.
    const Case cases[] = {
        {R"({"trimEnd": 5, "marks": [], "voice": []})", std::nullopt, 5.0, 150, 0},
        {R"({"trimEnd": 5, "marks": [], "voice": [{"start": 2, "file": "rec-voice-1.wav"}]})", 2.0, 5.0, 150, 0},
        {R"({"trimStart": 2.5, "trimEnd": 5, "marks": [], "voice": []})", std::nullopt, 2.5, 75, 60},
        {R"({"trimStart": 2.5, "trimEnd": 5, "marks": [], "voice": [{"start": 2, "file": "rec-voice-1.wav"}]})", 0.0,
         2.5, 75, 60},
        {R"({"trimStart": 1, "trimEnd": 2, "marks": [], "voice": []})", std::nullopt, 1.0, 30, 30, "turned.mp4", 90},
        // Inside the first and inside the last second between keyframes.
        {R"({"trimEnd": 0.5, "marks": [], "voice": []})", std::nullopt, 0.5, 15, 0},
        {R"({"trimStart": 14.2, "trimEnd": 14.6, "marks": [], "voice": []})", std::nullopt, 0.4, 12, 420},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sidecar);
        Captures captures;
        const QString capture = captures.capture("rec.mp4", c.fixture, c.sidecar);
        if (c.voiceAt) captures.voice(capture);
        ASSERT_TRUE(succeeded(MarkedMedia::movie(capture, captures.rendered(), *captures.writers)));

        const MovieProbe probe = MovieProbe::of(captures.rendered());
        ASSERT_TRUE(probe.ok);
        EXPECT_NEAR(probe.duration, c.duration, 1e-3);
        EXPECT_EQ(probe.frames, c.frames);
        const QJsonObject video = stream(captures.rendered(), "video");
        const QJsonArray sides = video.value("side_data_list").toArray();
        EXPECT_EQ(sides.isEmpty() ? 0 : sides.first().toObject().value("rotation").toInt(), c.rotation);
        const QStringList copied = packetDigests(captures.rendered());
        ASSERT_FALSE(copied.isEmpty());
        // The number of packets is taken from the movie itself. What is checked is that they form
        // an unbroken run of the recording's packets, beginning at firstPacket. turned.mp4 was
        // made by copying, so the digests of rec.mp4 serve for it too.
        EXPECT_EQ(copied, source.mid(c.firstPacket, copied.size()));
        const QJsonObject audio = stream(captures.rendered(), "audio");
        if (c.voiceAt) {
            EXPECT_EQ(audio.value("codec_name").toString(), "aac");
            EXPECT_EQ(audio.value("sample_rate").toString(), "48000");
            EXPECT_EQ(audio.value("channels").toInt(), 1);
            const std::vector<std::int16_t> samples = AudioProbe::samples(captures.rendered());
            // The first sample beyond 2000 marks the start of the tone. With one channel at 48000
            // samples a second, its index divided by 48000 is its time; 0.01 s leaves room for the
            // tone's rise and the AAC encoding.
            const auto loud =
                std::find_if(samples.begin(), samples.end(), [](std::int16_t s) { return std::abs(s) > 2000; });
            ASSERT_NE(loud, samples.end());
            EXPECT_NEAR(double(loud - samples.begin()) / 48000, *c.voiceAt, 0.01);
        } else {
            EXPECT_TRUE(audio.isEmpty());
        }
        EXPECT_EQ(captures.renders(), QStringList{"out.mp4"});
    }
}

// A screenshot with narration: the still itself, only at the frames where something changes.
TEST_F(MarkedMovie, MakesANarratedStillOfItsScheduledFrames) {
    Captures captures;
    QImage shot(1125, 2437, QImage::Format_RGB32);
    shot.fill(qRgb(40, 90, 160));
    ASSERT_TRUE(shot.save(captures.root.file("shot.png")));
    captures.root.write("shot.json", R"({"holds": [{"at": 0, "duration": 3}], "marks": [
        {"samples": [{"point": [0.5, 0.5], "time": 1.5}], "end": 2.25}],
        "voice": [{"start": 0, "file": "shot-voice-1.wav"}]})");
    captures.voice(captures.root.file("shot.png"));
    ASSERT_TRUE(succeeded(MarkedMedia::movie(captures.root.file("shot.png"), captures.rendered(), *captures.writers)));

    const MovieProbe probe = MovieProbe::of(captures.rendered());
    ASSERT_TRUE(probe.ok);
    EXPECT_EQ(QSize(probe.width, probe.height), QSize(1126, 2438));
    EXPECT_EQ(probe.profile, "High");
    EXPECT_EQ(probe.pixelFormat, "yuv420p");
    const QList<double> times = MovieProbe::frameTimes(captures.rendered());
    // Frames fall on whole seconds and where the tap changes. Its end at 2.25 s is 67.5 frames,
    // which rounds up to frame 68. The frame at 3 is the last and is shown for 1/30 s, hence the
    // duration checked below.
    const QList<double> expected{0, 1, 1.5, 2, 68.0 / 30, 3};
    ASSERT_EQ(times.size(), expected.size());
    for (qsizetype i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], expected[i], 1e-3) << i;
    EXPECT_NEAR(probe.duration, 3 + 1.0 / 30, 2e-3);
    const QJsonObject audio = stream(captures.rendered(), "audio");
    EXPECT_EQ(audio.value("codec_name").toString(), "aac");
    EXPECT_EQ(audio.value("sample_rate").toString(), "48000");
    EXPECT_EQ(audio.value("channels").toInt(), 1);

    // The tap shows at 1.5 s and is gone at 2.2667 s.
    const int ring = int(std::lround(563 + 19 * 2438.0 / 600));
    EXPECT_TRUE(isCoreOrange(pictureAt(captures.rendered(), 1.6, captures.root).pixelColor(ring, 1219)));
    EXPECT_FALSE(isCoreOrange(pictureAt(captures.rendered(), 2.3, captures.root).pixelColor(ring, 1219)));
    EXPECT_EQ(captures.renders(), QStringList{"out.mp4"});
}

TEST(MarkedMovieSchedule, EncodesTheFramesWhereSomethingChanges) {
    const Mark stroke{{{{0.1, 0.1}, 0.5}, {{0.2, 0.2}, 0.75}, {{0.3, 0.3}, 1.0}}, std::nullopt};
    struct Case {
        double duration;
        QList<Mark> marks;
        // The time on the marks' clock at which the movie starts: with an offset of 1, a tap at
        // 1.5 appears at 0.5 s, frame 15.
        double offset;
        QList<int> frames;
    };
    // Frame 0, the whole seconds and the last frame are there without marks: 2.5 s has frames 0 to
    // 74. A change adds the first frame at or after it, so 2.11 s, or 63.3 frames, gives 64. The
    // stroke adds 23 for its second sample at 0.75, but nothing for its first at 0.5, since one
    // point of a stroke is not drawn yet.
    const Case cases[] = {
        {2.5, {}, 0, {0, 30, 60, 74}},
        {1.0, {}, 0, {0, 29}},
        {10, {}, 0, {0, 30, 60, 90, 120, 150, 180, 210, 240, 270, 299}},
        {0.04, {}, 0, {0}},
        {3, {tap({0.5, 0.5}, 1.5, 2.25)}, 0, {0, 30, 45, 60, 68, 89}},
        {3, {stroke}, 0, {0, 23, 30, 60, 89}},
        {3, {tap({0.5, 0.5}, 2.11, 2.86)}, 0, {0, 30, 60, 64, 86, 89}},
        {4, {tap({0.5, 0.5}, 1.5, 2.25)}, 1.0, {0, 15, 30, 38, 60, 90, 119}},
        // At or before the offset, at or after its end: no frame; an end rounding past the last frame gives it.
        {3, {tap({0.5, 0.5}, 1.0, 4.0), tap({0.5, 0.5}, 0.5, 3.99)}, 1.0, {0, 30, 60, 89}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.duration << " s, offset " << c.offset);
        EXPECT_EQ(MarkedMedia::stillFrames(c.duration, c.marks, c.offset), c.frames);
    }
}

TEST(InkOverlayCache, KeysTheVisiblePointsAndReusesOneOverlayWhileTheyHold) {
    Mark stroke;
    for (double t : {1.0, 1.1, 1.2, 1.3, 1.4}) stroke.samples.append({{0.1 + t / 10, 0.5}, t});
    const QList<Mark> marks{stroke, tap({0.5, 0.5}, 2.0, 2.75)};
    using Key = std::vector<qsizetype>;
    // The key has one number for each mark, the count of its visible points. A stroke counts from
    // its second point on, so it gives 0 at 1.05 and 2 at 1.15, while a tap counts 1 from its
    // start until just before its end.
    EXPECT_EQ(InkOverlayCache::key(marks, 1.05), (Key{0, 0}));
    EXPECT_EQ(InkOverlayCache::key(marks, 1.15), (Key{2, 0}));
    EXPECT_EQ(InkOverlayCache::key(marks, 1.45), (Key{5, 0}));
    EXPECT_EQ(InkOverlayCache::key(marks, 2.0), (Key{5, 1}));
    EXPECT_EQ(InkOverlayCache::key(marks, 2.75), (Key{5, 0}));

    InkOverlayCache cache({tap({0.5, 0.5}, 2.0, 2.75)});
    EXPECT_EQ(cache.overlay(1.9, 600, 400), nullptr);
    const auto first = cache.overlay(2.0, 600, 400);
    ASSERT_NE(first, nullptr);
    // This asks for the same object, not an equal one: the key at 2.7 is still that of 2.0, so the
    // ink is not made again.
    EXPECT_EQ(cache.overlay(2.7, 600, 400), first);
    // Only the ring's neighbourhood is blended.
    EXPECT_TRUE(QRect(0, 0, 600, 400).contains(first->area()));
    // At k = 1 the ring reaches about 22 pixels from its centre, some 45 across.
    EXPECT_LT(first->area().width(), 60);
    // The size takes part in the match as well, because the ink scales with the picture while the
    // key stays the same.
    EXPECT_NE(cache.overlay(2.7, 800, 400), first);
    EXPECT_EQ(cache.overlay(2.75, 800, 400), nullptr);
}

// A 4:2:0 frame of one grey, or none.
std::unique_ptr<AVFrame, void (*)(AVFrame*)> greyFrame(int width, int height) {
    std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
    frame->width = width, frame->height = height, frame->format = AV_PIX_FMT_YUV420P;
    // The buffer is laid out from the width, height and format set just before. On failure the
    // frame is freed on return and the caller gets null, which it has to check.
    if (av_frame_get_buffer(frame.get(), 0) < 0) return {nullptr, [](AVFrame*) {}};
    // Colour planes have half the sides, rounded up, so a width of 641 has 321 colour columns.
    // Their value 128 is neutral, and 100 is the brightness. Rows start linesize bytes apart,
    // which can be more than the width.
    for (int plane = 0; plane < 3; ++plane)
        for (int y = 0; y < (plane ? (height + 1) / 2 : height); ++y)
            std::fill_n(frame->data[plane] + qsizetype(y) * frame->linesize[plane], plane ? (width + 1) / 2 : width,
                        std::uint8_t(plane ? 128 : 100));
    return frame;
}

QByteArray planes(const AVFrame* frame) {
    QByteArray bytes;
    // Takes only the picture's own bytes of each row. greyFrame leaves the padding up to linesize
    // unset, and it could differ between equal pictures.
    for (int plane = 0; plane < 3; ++plane)
        for (int y = 0; y < (plane ? (frame->height + 1) / 2 : frame->height); ++y)
            bytes.append(reinterpret_cast<const char*>(frame->data[plane] + qsizetype(y) * frame->linesize[plane]),
                         plane ? (frame->width + 1) / 2 : frame->width);
    return bytes;
}

// The overlay of the marks at t made by drawing and reading the whole picture.
std::shared_ptr<const YuvInkOverlay> wholePictureReading(const QList<Mark>& marks, double t, QSize size) {
    QImage whole(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds arbitrary bytes, which would be read as ink where no mark is drawn.
    whole.fill(Qt::transparent);
    {
        // The block ends the painter before the image is read below.
        QPainter painter(&whole);
        MarkedMedia::draw(marks, t, painter);
    }
    return YuvInkOverlay::of(whole, {});
}

// Both overlays laid over the same grey picture of their size make the same frame.
void expectSameFrames(const YuvInkOverlay& overlay, const YuvInkOverlay& expected, QSize size) {
    // Two frames are needed because blendInto changes the one it is given.
    auto ours = greyFrame(size.width(), size.height()), reference = greyFrame(size.width(), size.height());
    ASSERT_TRUE(ours && reference);
    overlay.blendInto(ours.get());
    expected.blendInto(reference.get());
    EXPECT_EQ(planes(ours.get()), planes(reference.get()));
}

// The cache draws and reads only where the marks reach; frames come out as from a reading of the whole
// picture, for taps, strokes, a stroke of one place, marks over the edges and marks coming and going.
TEST(InkOverlayCache, BlendsOnlyWhereTheMarksReachAsAWholePictureReadingDoes) {
    Mark stroke;
    for (int i = 0; i < 6; ++i) stroke.samples.append({{0.2 + 0.1 * i, 0.3 + 0.05 * (i % 3)}, 1.0 + 0.1 * i});
    Mark still{{{{0.6, 0.6}, 1.0}, {{0.6, 0.6}, 1.1}}, std::nullopt};
    // Starts at x = -0.05 and ends at y = 1.2, so both ends lie outside the picture and the ink
    // has to be clipped.
    Mark over{{{{-0.05, 0.98}, 1.0}, {{0.3, 1.2}, 1.2}}, std::nullopt};
    const QList<Mark> marks{stroke, tap({0.999, 0.001}, 1.0, 1.75), tap({0.1, 0.9}, 1.3, 2.05), still, over};
    const QSize sizes[] = {{641, 359}, {360, 640}};
    for (const QSize& size : sizes) {
        // One cache serves all the times of a size, so an overlay wrongly kept from an earlier
        // time would show. The times step over the taps' ends: the first tap is gone by 1.8 and
        // the second by 2.1.
        InkOverlayCache cache(marks);
        for (double t : {1.0, 1.15, 1.3, 1.6, 1.8, 2.1}) {
            SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height() << " at " << t);
            const auto expected = wholePictureReading(marks, t, size);
            const auto overlay = cache.overlay(t, size.width(), size.height());
            ASSERT_EQ(overlay == nullptr, expected == nullptr);
            if (!overlay) continue;
            EXPECT_EQ(overlay->area(), expected->area());
            expectSameFrames(*overlay, *expected, size);
        }
    }
}

TEST(InkOverlayCache, TwoTapsInFarCornersOfALargePictureBlendOnlyTheirOwnPixels) {
    InkOverlayCache cache({tap({0.01, 0.01}, 0, 1), tap({0.99, 0.99}, 0, 1)});
    const auto overlay = cache.overlay(0.5, 4000, 4000);
    ASSERT_NE(overlay, nullptr);
    // The area is one rectangle around both rings and so takes in nearly all of the 16 million
    // pixels; here it must only stay inside the picture. What is really blended shows in pixels(),
    // limited below to 192200.
    EXPECT_EQ(overlay->area(), QRect(0, 0, 4000, 4000).intersected(overlay->area()));
    // Each ring reaches 19·k + 3.2·k = 148 px from its centre at k = 20/3.
    EXPECT_LT(overlay->pixels(), 2 * 310 * 310);
}

// A stroke across the picture and taps spread all over it blend the tiles their ink lies in, not the
// rectangles around them, and the frames come out as from a reading of the whole picture.
TEST(InkOverlayCache, MarksSpreadOverThePictureBlendTheTilesTheirInkLiesIn) {
    Mark diagonal;
    for (int i = 0; i <= 10; ++i) diagonal.samples.append({{0.05 + 0.09 * i, 0.05 + 0.09 * i}, 0.1 * i});
    QList<Mark> taps;
    // Ten columns by six rows: i % 10 picks the column and the whole-number division i / 10 the
    // row, both spread from 0.05 to 0.95. The first four taps lie side by side in the top row.
    for (int i = 0; i < 60; ++i) taps.append(tap({0.05 + 0.9 * (i % 10) / 9, 0.05 + 0.9 * (i / 10) / 5}, 0, 5));
    const QList<Mark> fourTaps = taps.mid(0, 4);
    const QSize size(1171, 2001);
    std::map<QString, qsizetype> blended;
    for (const auto& [name, marks] :
         {std::pair{QStringLiteral("stroke"), QList<Mark>{diagonal}}, std::pair{QStringLiteral("60 taps"), taps},
          std::pair{QStringLiteral("4 taps"), fourTaps}}) {
        SCOPED_TRACE(name.toStdString());
        const auto expected = wholePictureReading(marks, 2.0, size);
        InkOverlayCache cache(marks);
        const auto overlay = cache.overlay(2.0, size.width(), size.height());
        ASSERT_TRUE(overlay && expected);
        EXPECT_EQ(overlay->area(), expected->area());
        expectSameFrames(*overlay, *expected, size);
        blended[name] = overlay->pixels();
    }
    // The stroke's rectangle is most of the picture; its ink a band along the diagonal.
    EXPECT_LT(blended["stroke"], qsizetype(size.width()) * size.height() / 8);
    // Fifteen times the taps, about fifteen times the pixels: the rings' own tiles, not their hollows
    // or the rows between them.
    EXPECT_LT(blended["60 taps"], blended["4 taps"] * 15 * 5 / 4);
}

// Each method that fails hands the capture on to the next; the last one always makes the movie.
TEST_F(MarkedMovie, AFailingMethodFallsThroughToTheReencode) {
    struct Case {
        const char* name;
        QString capture;
        QByteArray sidecar;
        double duration;
    };
    // The first take runs from 14 to 16 while the recording ends at 15, so its last second is a
    // held picture, and 2 seconds give 60 frames.
    const Case cases[] = {
        // A take longer than its movie holds the last picture: no copy can show that.
        {"recording", "rec.mp4", R"({"trimStart": 14, "liveDuration": 16, "marks": [], "voice": []})", 2.0},
        // The screenshot's bytes are damaged but its still movie is there.
        {"still", "shot.png", R"({"holds": [{"at": 0, "duration": 1}], "marks": [], "voice": []})", 1 + 1.0 / 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Captures captures;
        QString capture;
        if (c.capture == "shot.png") {
            QImage shot(64, 48, QImage::Format_RGB32);
            shot.fill(Qt::darkGreen);
            ASSERT_TRUE(shot.save(captures.root.file("shot.png")));
            captures.root.write("shot.json", c.sidecar);
            // Has to run while the picture can still be read, since it makes the still movie that
            // the render is left with. Only then are the picture's bytes overwritten.
            ASSERT_TRUE(ClipPlayback::stillFrame(captures.root.file("shot.png")));
            captures.root.write("shot.png", "not a picture");
            capture = captures.root.file("shot.png");
        } else {
            capture = captures.capture(c.capture, "rec.mp4", c.sidecar);
        }
        ASSERT_TRUE(succeeded(MarkedMedia::movie(capture, captures.rendered(), *captures.writers)));
        const MovieProbe probe = MovieProbe::of(captures.rendered());
        EXPECT_NEAR(probe.duration, c.duration, 2e-3);
        // Taking off 1e-9 keeps a product that lands a hair above a whole number, as 31 may for 1
        // + 1/30 s, from being rounded up to 32.
        EXPECT_EQ(probe.frames, int(std::ceil(c.duration * 30 - 1e-9)));
        EXPECT_EQ(stream(captures.rendered(), "video").value("r_frame_rate").toString(), "30/1");
        EXPECT_EQ(captures.renders(), QStringList{"out.mp4"});
    }
}

TEST_F(MarkedMovie, RefusesMissingNarrationDamageAndAnExistingDestinationLeavingNothing) {
    struct Case {
        const char* name;
        QByteArray sidecar;
        bool destinationExists;
        int code;
    };
    // The first sidecar names a voice that is not copied into the folder, and the second breaks
    // off in the middle of its JSON.
    const Case cases[] = {
        {"voice file missing", R"({"marks": [], "voice": [{"start": 1, "file": "rec-voice-2.wav"}]})", false,
         fileErrors::corruptFileCode},
        {"damaged sidecar", R"({"marks": [)", false, 2},
        {"destination exists", R"({"trimEnd": 2, "marks": [], "voice": []})", true, 516},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Captures captures;
        const QString capture = captures.capture("rec.mp4", "rec.mp4", c.sidecar);
        if (c.destinationExists) captures.root.write("Rendered/out.mp4", "earlier");
        const Result<void> made = MarkedMedia::movie(capture, captures.rendered(), *captures.writers);
        ASSERT_FALSE(made);
        EXPECT_EQ(made.failure().code, c.code) << made.failure().message.toStdString();
        // A refused render leaves the folder as it was: empty, or with the earlier file, whose
        // bytes are checked too.
        EXPECT_EQ(captures.renders(), c.destinationExists ? QStringList{"out.mp4"} : QStringList{});
        if (c.destinationExists) {
            EXPECT_EQ(captures.root.read("Rendered/out.mp4"), "earlier");
        }
        // A failed render must also take itself off the list of writers.
        EXPECT_TRUE(captures.writers->snapshot().isEmpty());
    }
}

namespace {

// Renders on another thread; `whileWriting` runs once the movie's temporary file is there.
Result<void> renderWhile(const Captures& captures, const QString& capture, const CancelToken& cancel,
                         const std::function<void()>& whileWriting) {
    // The lambda refers to the caller's objects. get() at the end waits for the thread, so they
    // outlive it.
    auto render = std::async(std::launch::async, [&] {
        return MarkedMedia::movie(capture, captures.rendered(), *captures.writers, cancel);
    });
    QElapsedTimer waited;
    waited.start();
    // Looks again about every 2 ms until a file appears, and stops when the render ends first or
    // after 60 seconds.
    while (captures.renders().isEmpty() && render.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready &&
           waited.elapsed() < 60000) {
    }
    // EXPECT goes on after a failure, so whileWriting still runs and the thread is still waited
    // for.
    EXPECT_FALSE(captures.renders().isEmpty()) << "the render never made its file";
    whileWriting();
    return render.get();
}

}  // namespace

TEST_F(MarkedMovie, ACancelledRenderLeavesNoFile) {
    Captures captures;
    // The hold rules out copying packets and stretches the movie to 35 seconds, which makes it
    // likely that the cancel arrives while the file is being written.
    const QString capture = captures.capture("rec.mp4", "rec.mp4", R"({"holds": [{"at": 1, "duration": 20}],
        "marks": [], "voice": []})");
    const CancelToken cancel = CancelToken::make();
    const Result<void> made = renderWhile(captures, capture, cancel, [&] { cancel.cancel(); });
    ASSERT_FALSE(made);
    EXPECT_TRUE(fileErrors::isCancelled(made.failure()));
    EXPECT_EQ(captures.renders(), QStringList{});
    EXPECT_TRUE(captures.writers->snapshot().isEmpty());
}

TEST_F(MarkedMovie, ASweepDuringTheRenderLeavesItWhole) {
    Captures captures;
    const QString capture = captures.capture("rec.mp4", "rec.mp4", R"({"holds": [{"at": 1, "duration": 5}],
        "marks": [], "voice": []})");
    const Result<void> made = renderWhile(captures, capture, {}, [&] {
        CleanupResult result{0, false};
        // The same ActiveWriters goes to the render and to the sweep, which is how the sweep can
        // know of a file still being written.
        ThoughtShelf::sweepExpiredFiles(captures.root.path(), {}, {}, {}, {}, CaptureRetention::oneDay, Date::now(),
                                        true, result, captures.writers.get());
    });
    ASSERT_TRUE(succeeded(made));
    const MovieProbe probe = MovieProbe::of(captures.rendered());
    // 15 seconds of recording and 5 of hold make 20, or 600 frames, so the movie was finished
    // after the sweep and not cut short.
    EXPECT_NEAR(probe.duration, 20.0, 2e-3);
    EXPECT_EQ(probe.frames, 600);
    EXPECT_EQ(captures.renders(), QStringList{"out.mp4"});
}

TEST(MarkedMovieNarratedStill, RefusesANarrationWithoutLengthAndWritesNothing) {
    TempFolder folder;
    QImage shot(8, 8, QImage::Format_RGB32);
    shot.fill(Qt::white);
    ASSERT_TRUE(shot.save(folder.file("shot.png")));
    const media::Composition empty{folder.file("shot.png.mp4"), {}, {8, 8}, {}};
    // The picture itself is readable, so the refusal has to come from the narration, which has no
    // length here.
    const Result<void> made = MarkedMedia::narratedStill(folder.file("shot.png"), empty, {}, 0, folder.file("out.mp4"));
    ASSERT_FALSE(made);
    EXPECT_EQ(made.failure(), fileErrors::corruptFile());
    EXPECT_FALSE(folder.exists("out.mp4"));
}
