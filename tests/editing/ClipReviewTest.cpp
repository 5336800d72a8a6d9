#include "ReviewFixture.h"
#include "editing/ClipPlaybackLoader.h"
#include "editing/ClipReview.h"
#include "editing/InkInput.h"
#include "editing/RecordingTimeline.h"
#include "media/ClipPlayer.h"
#include "kit/KitFont.h"
#include "support/SteppedAnimator.h"

#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace glimmet;
using namespace glimmet::test;

namespace {

class ClipReviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(ReviewMovies::shared().error(), QString());
        ASSERT_TRUE(KitFont::ensureLoaded());
    }
};

// Drags over `view`'s window as the pointer would, so the event lands on whatever child lies there.
void drag(QWidget& view, QPoint from, QPoint to) {
    QWindow* window = view.window()->windowHandle();
    const QPoint offset = view.mapTo(view.window(), QPoint());
    QTest::mousePress(window, Qt::LeftButton, {}, from + offset);
    QTest::mouseMove(window, (from + to) / 2 + offset);
    QTest::mouseMove(window, to + offset);
    QTest::mouseRelease(window, Qt::LeftButton, {}, to + offset);
}

}  // namespace

TEST(ClipReviewClock, MinutesAndTwoDigitSecondsFloored) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "0:00"},    {59.99, "0:59"}, {61, "1:01"},    {-3, "0:00"},
        {-0.5, "0:00"}, {600, "10:00"},  {3725, "62:05"}, {std::numeric_limits<double>::quiet_NaN(), "0:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(ClipReview::formatClock(c.seconds), QString(c.text)) << c.seconds;
}

TEST(ClipReviewContent, FailureWinsThenTheSize) {
    using Content = ClipReview::Content;
    const struct {
        bool failed;
        QSize size;
        Content content;
    } cases[] = {
        {false, {}, Content::progress},      {false, {0, 260}, Content::progress}, {false, {120, 260}, Content::movie},
        {true, {120, 260}, Content::failed}, {true, {}, Content::failed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClipReview::content(c.failed, c.size), c.content) << c.failed << c.size.width();
}

TEST_F(ClipReviewTest, TheLoaderLoadsWhileItsViewShowsAndPausesWhenItLeaves) {
    ReviewEditor r;
    QWidget island;
    ClipPlaybackLoader loader(&island);
    loader.setEditor(r.editor.get());
    spinFor(50);
    EXPECT_FALSE(r.editor->loading()) << "nothing runs off screen";

    island.show();
    ASSERT_TRUE(waitUntil([&] { return r.editor->ready() || r.editor->failed(); }));
    ASSERT_TRUE(r.editor->ready());
    EXPECT_TRUE(r.editor->loading()) << "the load lives while the clip shows";
    r.editor->toggle();
    ASSERT_TRUE(r.editor->playing());

    island.hide();
    EXPECT_FALSE(r.editor->playing());
    EXPECT_FALSE(r.editor->loading());

    // Back on screen it loads again; without an editor nothing runs.
    island.show();
    EXPECT_TRUE(waitUntil([&] { return r.editor->loading(); }));
    loader.setEditor(nullptr);
    EXPECT_FALSE(r.editor->loading());
    island.hide();
}

TEST_F(ClipReviewTest, ASpeakingEditorLoadsOnlyAfterTheSaveThatEndsItsTake) {
    ReviewEditor r;
    // A take that runs from the start, as the first take over a screenshot does.
    r.editor->beginVoice();
    QWidget island;
    ClipPlaybackLoader loader(&island);
    loader.setEditor(r.editor.get());
    island.show();
    spinFor(100);
    EXPECT_FALSE(r.editor->loading());

    QSignalSpy reloads(r.editor.get(), &ClipEditor::loadingIDChanged);
    r.editor->finishVoice(r.voice(), 1.5);
    // Once the take's save is reported.
    ASSERT_TRUE(waitUntil([&] { return !reloads.isEmpty(); }));
    ASSERT_EQ(reloads.size(), 1);
    ASSERT_TRUE(waitUntil([&] { return r.editor->ready() || r.editor->failed(); }));
    EXPECT_TRUE(r.editor->ready());
    EXPECT_EQ(r.editor->timeline().voice.size(), 1);
}

TEST_F(ClipReviewTest, ANewLoadingIdCancelsTheLoadAndStartsAnother) {
    double clock = 100;
    ReviewEditor r(QStringLiteral("phone.mp4"), &clock);
    QWidget island;
    ClipPlaybackLoader loader(&island);
    loader.setEditor(r.editor.get());
    island.show();
    ASSERT_TRUE(waitUntil([&] { return r.editor->ready(); }));

    // A stroke drawn on the paused clip takes a second: a hold, saved, and the clip composed again.
    QSignalSpy readiness(r.editor.get(), &ClipEditor::readyChanged);
    r.strokeTakingASecond(clock, {0.2, 0.2}, {0.6, 0.5});
    EXPECT_FALSE(r.editor->ready());
    ASSERT_TRUE(waitUntil([&] { return r.editor->ready(); }));
    EXPECT_GE(readiness.size(), 2);
    EXPECT_NEAR(r.editor->duration(), 5, 0.05) << "the hold is in the composed clip";
}

TEST_F(ClipReviewTest, InkOnlyWhileMarksShowAndInputOnlyWhenReady) {
    SteppedAnimator animator(true);
    double clock = 100;
    ReviewEditor r(QStringLiteral("phone.mp4"), &clock);
    ClipReview review(r.editor.get(), false);
    review.resize(420, 520);
    review.show();
    EXPECT_EQ(review.content(), ClipReview::Content::progress);
    EXPECT_EQ(review.inkLayer(), nullptr);

    ASSERT_TRUE(r.load());
    ASSERT_EQ(review.content(), ClipReview::Content::movie);
    ASSERT_NE(review.inkLayer(), nullptr);
    const QRectF fitted = review.panelRect();
    EXPECT_NEAR(fitted.width() / fitted.height(), 120.0 / 260.0, 1e-3);
    EXPECT_EQ(review.inkLayer()->geometry(), fitted.toAlignedRect());

    // A drag on the ready picture draws a mark and ends the editor's stroke.
    drag(review, fitted.center().toPoint(), fitted.center().toPoint() + QPoint(60, 40));
    ASSERT_EQ(r.editor->ink().marks().size(), 1);
    EXPECT_FALSE(r.editor->beforeStroke());

    // The stroke took no time on the clock, so no reload; hide the marks and nothing is drawable.
    r.editor->setShowMarks(false);
    EXPECT_EQ(review.inkLayer(), nullptr);
    drag(review, fitted.center().toPoint(), fitted.topLeft().toPoint() + QPoint(20, 20));
    EXPECT_EQ(r.editor->ink().marks().size(), 1);

    // While the editor composes again, the picture stays and refuses input.
    r.editor->setShowMarks(true);
    r.strokeTakingASecond(clock, {0.5, 0.5}, {0.7, 0.6});
    ASSERT_FALSE(r.editor->ready());
    EXPECT_EQ(review.content(), ClipReview::Content::movie);
    EXPECT_FALSE(review.picture().isNull());
    drag(review, fitted.center().toPoint(), fitted.center().toPoint() + QPoint(-50, 30));
    EXPECT_EQ(r.editor->ink().marks().size(), 2);
    ASSERT_NE(review.timeline(), nullptr);
    const QPoint track = review.timeline()->track()->mapTo(&review, QPoint(30, 20));
    const double position = r.editor->position();
    drag(review, track, track + QPoint(40, 0));
    EXPECT_DOUBLE_EQ(r.editor->position(), position) << "nor does the strip scrub";
    review.hide();
}

// Marks turned off while a stroke is being drawn end it as the layer leaving the screen does: the editor hears the
// end of its stroke once, so its stroke clock stops, the mark is saved with the time it took as a hold, and play,
// seek and trim answer again. The rest of the drag draws nothing.
TEST_F(ClipReviewTest, MarksTurnedOffMidStrokeEndTheStroke) {
    SteppedAnimator animator(true);
    double clock = 100;
    ReviewEditor r(QStringLiteral("phone.mp4"), &clock);
    ClipReview review(r.editor.get(), false);
    // Loads again after the save, as the island does.
    ClipPlaybackLoader loader(&review);
    loader.setEditor(r.editor.get());
    review.resize(420, 520);
    review.show();
    ASSERT_TRUE(waitUntil([&] { return r.editor->failed() || (r.editor->ready() && r.hasPicture()); }));
    ASSERT_NE(review.inkLayer(), nullptr);
    const QPoint from = review.panelRect().center().toPoint();
    QWindow* window = review.window()->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    QTest::mouseMove(window, from + QPoint(30, 20));
    QTest::mouseMove(window, from + QPoint(60, 40));
    ASSERT_TRUE(r.editor->beforeStroke()) << "the stroke clock runs";
    clock += 1;

    r.editor->setShowMarks(false);
    EXPECT_EQ(review.inkLayer(), nullptr);
    EXPECT_FALSE(r.editor->beforeStroke()) << "the stroke clock stopped";
    EXPECT_FALSE(r.editor->ink().activeMarkIndex());
    const auto saved = ClipTimeline::load(r.movie);
    ASSERT_TRUE(saved.ok());
    ASSERT_EQ(saved->marks.size(), 1);
    EXPECT_GE(saved->marks.first().samples.size(), 2);
    ASSERT_TRUE(saved->holds);
    EXPECT_EQ(saved->holds->size(), 1) << "the second the stroke took";

    QTest::mouseMove(window, from + QPoint(90, 60));
    QTest::mouseRelease(window, Qt::LeftButton, {}, from + QPoint(90, 60));
    const auto after = ClipTimeline::load(r.movie);
    ASSERT_TRUE(after.ok());
    EXPECT_EQ(after->revision, saved->revision) << "the release ends nothing more";
    EXPECT_EQ(r.editor->ink().marks().size(), 1);

    ASSERT_TRUE(waitUntil([&] { return r.editor->ready(); }));
    r.editor->seek(1.5);
    EXPECT_NEAR(r.editor->position(), 1.5, 1e-9);
    r.editor->toggle();
    EXPECT_TRUE(r.editor->playing());
    r.editor->pause();
    review.hide();
}

TEST_F(ClipReviewTest, AFailureShowsEvenOverAKnownSize) {
    ReviewEditor r;
    ClipReview review(r.editor.get(), false);
    ASSERT_TRUE(r.load());
    ASSERT_EQ(review.content(), ClipReview::Content::movie);
    // The movie goes away under the editor: the next load fails.
    QFile::remove(r.movie);
    QFile::copy(ReviewMovies::shared().path("broken.mp4"), r.movie);
    r.editor->load();
    ASSERT_TRUE(waitUntil([&] { return r.editor->failed(); }));
    EXPECT_GT(r.editor->size().width(), 0);
    EXPECT_EQ(review.content(), ClipReview::Content::failed);
    EXPECT_EQ(review.inkLayer(), nullptr);
    EXPECT_EQ(review.panelRect(), QRectF(review.rect()).adjusted(0, 0, 0, -5));
}

TEST_F(ClipReviewTest, TheNarratingBorderEasesOutUnlessMotionIsReduced) {
    ReviewEditor r;
    {
        SteppedAnimator animator(false);
        ClipReview review(r.editor.get(), false);
        review.setNarrating(true);
        EXPECT_EQ(review.narratingAmount(), 0);
        animator.run(0.1);
        EXPECT_GT(review.narratingAmount(), 0.3);
        EXPECT_LT(review.narratingAmount(), 1);
        animator.run(0.15);
        EXPECT_EQ(review.narratingAmount(), 1);
    }
    SteppedAnimator reduced(true);
    ClipReview review(r.editor.get(), true);
    EXPECT_EQ(review.narratingAmount(), 1);
    review.setNarrating(false);
    EXPECT_EQ(review.narratingAmount(), 0);
}

// The player makes its pictures at the panel's pixels when the panel shows the clip smaller, so the
// paint copies them; a panel as large as the clip takes the clip's own pictures, which the paint scales.
TEST_F(ClipReviewTest, PicturesAreMadeAtThePanelsPixels) {
    SteppedAnimator animator(true);
    ReviewEditor r;
    ClipReview review(r.editor.get(), false);
    review.resize(80, 120);
    review.show();
    ASSERT_TRUE(r.load());
    const QSize pixels = (review.panelRect().size() * review.devicePixelRatioF()).toSize();
    ASSERT_LT(pixels.width(), 120);
    EXPECT_EQ(review.pictureSize(), pixels);
    EXPECT_EQ(r.editor->player().picture()->pictureSize(), pixels);
    ASSERT_TRUE(waitUntil([&] { return review.picture().size() == pixels; }));
    const QImage small = renderView(review, review.size());
    // The rounded panel: the picture's colour inside, the ground at the very corner.
    const QPointF inside = review.panelRect().center() * 2;
    EXPECT_NE(small.pixelColor(inside.toPoint()), QColor(28, 28, 32));
    EXPECT_EQ(small.pixelColor((review.panelRect().topLeft() * 2).toPoint()), QColor(28, 28, 32));
    EXPECT_TRUE(savePicture(small, "review-small-panel"));
    // At the screen's own density the picture lands pixel for pixel, its corners rounded off.
    QImage exact(review.size(), QImage::Format_ARGB32_Premultiplied);
    exact.fill(QColor(28, 28, 32));
    review.render(&exact, {}, {}, QWidget::DrawChildren);
    EXPECT_TRUE(savePicture(exact, "review-small-panel-exact"));
    const QPoint origin = review.panelRect().topLeft().toPoint();
    for (const QPoint at : {QPoint(pixels.width() / 2, 4), QPoint(3, 40), QPoint(pixels.width() - 4, 44)})
        EXPECT_EQ(exact.pixel(origin + at), review.picture().pixel(at)) << at.x() << "," << at.y();
    EXPECT_EQ(exact.pixelColor(origin), QColor(28, 28, 32)) << "the corner is cut";
    const QPoint nearCorner(3, 3);
    EXPECT_NE(exact.pixel(origin + nearCorner), review.picture().pixel(nearCorner)) << "the edge is drawn";

    review.resize(420, 700);
    EXPECT_EQ(review.pictureSize(), QSize());
    ASSERT_TRUE(waitUntil([&] { return review.picture().size() == QSize(120, 260); }));
}

// A playing picture repaints only where it differs from the one before it (and what lies over that).
// After each new picture the window's own pixels, the offscreen backing store that only a repaint
// changes, are what a whole paint of the same moment shows: over the moving box alone, and with a
// mark drawn across its path.
TEST_F(ClipReviewTest, PicturesRepaintedWhereTheyChangeShowWhatAWholePaintShows) {
    const struct {
        const char* name;
        const char* movie;
        bool mark;
    } cases[] = {
        {"bare", "box.mp4", false},
        {"marked", "box.mp4", true},
        // The panel is no whole number of tiles wide: the last tile of each row is a narrow one.
        {"edge", "edgebox.mp4", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SteppedAnimator animator(true);
        // A stroke then takes no time of the clip.
        double clock = 100;
        ReviewEditor r(QString::fromLatin1(c.movie), &clock);
        QWidget window;
        window.resize(101, 240);
        auto* review = new ClipReview(r.editor.get(), false, &window);
        review->setGeometry(0, 0, 101, 240);
        ClipPlaybackLoader loader(&window);
        loader.setEditor(r.editor.get());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(waitUntil([&] {
            return r.editor->ready() && !review->pictureSize().isEmpty() &&
                   review->picture().size() == review->pictureSize();
        }));
        if (c.mark) {
            r.editor->ink().begin({0.1, 0.35});
            r.editor->ink().extend({0.5, 0.45});
            r.editor->ink().extend({0.9, 0.38});
            r.editor->ink().finish();
            ASSERT_EQ(r.editor->ink().marks().size(), 1);
        }
        media::ClipPlayer* player = r.editor->player().picture();
        const auto shown = [&] {
            return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        };
        const auto whole = [&] { return window.grab().toImage().convertToFormat(QImage::Format_RGB32); };
        spinFor(50);
        ASSERT_EQ(shown(), whole()) << "standing";

        int partial = 0, pictures = 0;
        QImage wrongShown, wrongWhole;
        QRect wrongWhere;
        int wrongAt = 0;
        const auto looking = QObject::connect(player, &media::ClipPlayer::frameChanged, &window, [&] {
            ++pictures;
            if (player->frameChange() && player->frameChange()->region.boundingRect() != player->frame().rect())
                ++partial;
            // The review has asked for its repaint; it lands now, as it would before the window is next
            // shown. Asked of the widget: asked of its QWindow, Qt repaints the whole window.
            QEvent request(QEvent::UpdateRequest);
            QCoreApplication::sendEvent(&window, &request);
            const QImage now = shown(), painted = whole();
            if (now != painted && wrongShown.isNull()) {
                wrongShown = now;
                wrongWhole = painted;
                wrongAt = pictures;
                for (int y = 0; y < now.height(); ++y)
                    for (int x = 0; x < now.width(); ++x)
                        if (now.pixel(x, y) != painted.pixel(x, y)) wrongWhere |= QRect(x, y, 1, 1);
            }
        });
        r.editor->toggle();
        ASSERT_TRUE(r.editor->playing());
        EXPECT_TRUE(waitUntil([&] { return pictures >= 30; }));
        QObject::disconnect(looking);
        r.editor->pause();
        EXPECT_GT(partial, 0) << "pictures that changed only in places";
        if (!wrongShown.isNull()) {
            savePicture(wrongShown, QStringLiteral("review-partial-%1-shown").arg(c.name));
            savePicture(wrongWhole, QStringLiteral("review-partial-%1-whole").arg(c.name));
        }
        EXPECT_TRUE(wrongShown.isNull()) << "the window showed what a whole paint does not after picture " << wrongAt
                                         << ", at " << wrongWhere.x() << "," << wrongWhere.y() << " "
                                         << wrongWhere.width() << "x" << wrongWhere.height();
        EXPECT_TRUE(savePicture(shown(), QStringLiteral("review-partial-%1").arg(c.name)));
    }
}

TEST_F(ClipReviewTest, Renders) {
    SteppedAnimator animator(true);
    double clock = 100;
    ReviewEditor r(QStringLiteral("phone.mp4"), &clock);
    ClipReview review(r.editor.get(), false);
    const QSize size(360, 520);
    EXPECT_TRUE(savePicture(renderView(review, size), "review-waiting"));

    ASSERT_TRUE(r.load());
    r.editor->seek(1.5);
    ASSERT_TRUE(waitUntil([&] { return std::abs(r.editor->player().picture()->frameTime().seconds() - 1.5) < 0.05; }));
    r.editor->ink().begin({0.25, 0.3});
    for (int i = 1; i <= 12; ++i) r.editor->ink().extend({0.25 + i * 0.04, 0.3 + std::sin(i / 2.0) * 0.08});
    r.editor->ink().finish();
    EXPECT_TRUE(savePicture(renderView(review, size), "review-movie"));

    // A voice over the start: its waveform in the strip, played up to the playhead.
    r.editor->seek(0);
    ASSERT_TRUE(r.editor->canNarrate());
    r.editor->beginVoice();
    review.setNarrating(true);
    EXPECT_TRUE(savePicture(renderView(review, size), "review-narrating"));
    review.setNarrating(false);
    r.editor->finishVoice(r.voice(), 1.5);
    ASSERT_TRUE(r.load());
    ASSERT_TRUE(waitUntil([&] { return !r.editor->waveform().isEmpty(); }));
    r.editor->trim(0.4, 3.4);
    r.editor->seek(1.2);
    ASSERT_TRUE(waitUntil([&] { return std::abs(r.editor->player().picture()->frameTime().seconds() - 1.2) < 0.05; }));
    EXPECT_TRUE(savePicture(renderView(review, size), "review-trimmed"));

    r.editor->ink().begin({0.3, 0.75});
    r.editor->ink().extend({0.5, 0.85});
    r.editor->ink().extend({0.7, 0.8});
    ASSERT_TRUE(review.timeline()->drawing());
    EXPECT_TRUE(savePicture(renderView(review, size), "review-drawing"));
    r.editor->ink().finish();

    // Past the narrated part a stroke's drawing time becomes a hold, and the clip composes again.
    r.editor->seek(3);
    r.strokeTakingASecond(clock, {0.6, 0.3}, {0.75, 0.4});
    ASSERT_FALSE(r.editor->ready());
    EXPECT_TRUE(savePicture(renderView(review, size), "review-reloading"));

    ReviewEditor broken(QStringLiteral("broken.mp4"));
    ClipReview failed(broken.editor.get(), false);
    ASSERT_TRUE(broken.load());
    ASSERT_TRUE(broken.editor->failed());
    EXPECT_TRUE(savePicture(renderView(failed, size), "review-failed"));
}
