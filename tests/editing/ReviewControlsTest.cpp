/*
 * Checks the controls for playing and marking a recording at two levels. The first tests pass
 * plain values to static `of` functions and compare the returned look or ring with expected
 * values, with no widget involved. The fixture tests then drive widgets over a real ClipEditor or
 * Ink: they click or change the model and read back names, tool tips, visibility and geometry. Ink
 * reads its time from a local variable, so a test ages marks by adding to a number.
 */
#include "ReviewFixture.h"
#include "editing/ClipPlaybackButton.h"
#include "editing/NarrationMarkControls.h"
#include "editing/RecordingPlaybackControls.h"
#include "kit/GlassIconButton.h"
#include "kit/GlimmetColor.h"
#include "kit/KitAccessibility.h"
#include "kit/KitFont.h"
#include "store/Ink.h"
#include "support/SteppedAnimator.h"

#include <QTest>

#include <gtest/gtest.h>

#include <limits>

using namespace glimmet;
using namespace glimmet::test;

// During a take the end has some tolerance: 3.995 of 4 s already counts as the end and disables
// the button. Without a take the button stays enabled even at 4 of 4, so that a click can play the
// clip again.
TEST(PlaybackButtonLook, LabelsHelpAndTheEndOfATake) {
    const struct {
        const char* name;
        PlaybackButtonLook::Inputs in;
        GlimmetGlyph glyph;
        const char* label;
        const char* help;
        bool enabled;
    } cases[] = {
        {"paused", {false, false, true, 1, 4}, GlimmetGlyph::play, "Play video", "Play video  Space", true},
        {"playing", {true, false, true, 1, 4}, GlimmetGlyph::pause, "Pause video", "Pause video  Space", true},
        {"playing in a take",
         {true, true, true, 1, 4},
         GlimmetGlyph::pause,
         "Pause video",
         "Pause video  Space · Narration continues while paused",
         true},
        {"paused in a take",
         {false, true, true, 1, 4},
         GlimmetGlyph::play,
         "Play video",
         "Play video  Space · Narration continues while paused",
         true},
        {"paused at the end in a take",
         {false, true, true, 3.995, 4},
         GlimmetGlyph::play,
         "End of recording",
         "End of recording · Narration continues",
         false},
        {"at the end without a take plays again",
         {false, false, true, 4, 4},
         GlimmetGlyph::play,
         "Play video",
         "Play video  Space",
         true},
        {"not ready", {false, false, false, 0, 4}, GlimmetGlyph::play, "Play video", "Play video  Space", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PlaybackButtonLook look = PlaybackButtonLook::of(c.in);
        EXPECT_EQ(look.glyph, c.glyph);
        EXPECT_EQ(look.label, QString(c.label));
        EXPECT_EQ(look.help, QString(c.help));
        EXPECT_EQ(look.enabled, c.enabled);
        EXPECT_EQ(look.opacity, c.enabled ? 1 : 0.45);
    }
}

// Positions are divided by the whole clip, not the trimmed part: start 2, end 8 and playhead 5 of
// 10 give 0.2, 0.8 and 0.5. An end before the start is raised to it (5 and 3 give 0.5 twice), and
// the playhead is held between the two, so 9 with an end of 6 reads 0.6. Values past the clip stop
// at 1.
TEST(ProgressRing, FractionsOfTheWholeClip) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        ProgressRing::Inputs in;
        std::optional<ProgressRing> ring;
    } cases[] = {
        {"the strip shows: no ring", {true, false, 10, {}, 10, 3}, std::nullopt},
        {"untrimmed at 30 %", {false, false, 10, {}, 10, 3}, ProgressRing{0, 1, 0.3, false}},
        {"a take hides the strip", {true, true, 10, {}, 10, 3}, ProgressRing{0, 1, 0.3, false}},
        {"no length: no ring", {false, false, 0, {}, 0, 0}, std::nullopt},
        {"trimmed, at the trim start", {false, false, 10, 2.0, 8, 2}, ProgressRing{0.2, 0.8, 0.2, true}},
        {"trimmed, at half the clip", {false, false, 10, 2.0, 8, 5}, ProgressRing{0.2, 0.8, 0.5, true}},
        {"a playhead before the start stays there", {false, false, 10, 2.0, 8, 0}, ProgressRing{0.2, 0.8, 0.2, true}},
        {"past the end stops at it", {false, false, 10, {}, 6, 9}, ProgressRing{0, 0.6, 0.6, true}},
        {"an end before the start is the start", {false, false, 10, 5.0, 3, 4}, ProgressRing{0.5, 0.5, 0.5, true}},
        {"a bound past the clip", {false, false, 10, 12.0, 14, 13}, ProgressRing{1, 1, 1, true}},
        {"not a number reads 0", {false, false, 10, nan, nan, nan}, ProgressRing{0, 0, 0, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto ring = ProgressRing::of(c.in);
        // Fatal, because the lines below dereference both optionals. A mismatch ends the whole
        // test, not just this row.
        ASSERT_EQ(ring.has_value(), c.ring.has_value());
        if (!ring) continue;
        EXPECT_NEAR(ring->lo, c.ring->lo, 1e-12);
        EXPECT_NEAR(ring->hi, c.ring->hi, 1e-12);
        EXPECT_NEAR(ring->end, c.ring->end, 1e-12);
        EXPECT_EQ(ring->showsRange, c.ring->showsRange);
    }
}

// The picture is fitted into the offered stage and needs 64 points free beside it. A square
// picture in 628 x 500 becomes 500 wide and leaves (628 - 500) / 2 = 64, which is enough; at 627
// it leaves 63.5 and there is no look. Without marks there is none either, even when undo is
// possible.
TEST(MarkControlsLook, RoomBesideThePictureAndMarks) {
    const struct {
        const char* name;
        QSizeF offered;
        QSize media;
        bool hasMarks, canUndo, inkCanUndo;
        std::optional<MarkControlsLook> look;
    } cases[] = {
        {"a phone picture leaves room", {800, 500}, {1179, 2556}, true, true, true, MarkControlsLook{true, true}},
        {"as wide as the stage", {800, 500}, {1600, 1000}, true, true, true, std::nullopt},
        {"64 points exactly fit", {628, 500}, {1000, 1000}, true, true, false, MarkControlsLook{true, false}},
        {"63.5 points do not", {627, 500}, {1000, 1000}, true, true, true, std::nullopt},
        {"no marks at all", {800, 500}, {1179, 2556}, false, true, true, std::nullopt},
        {"marks, none showing now", {800, 500}, {1179, 2556}, true, true, false, MarkControlsLook{true, false}},
        {"a picture of no height", {800, 500}, {10, 0}, true, false, true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MarkControlsLook::of(c.offered, c.media, c.hasMarks, c.canUndo, c.inkCanUndo), c.look);
    }
}

TEST(TimelineButtonLook, AmberWhileTheStripShows) {
    EXPECT_EQ(TimelineButtonLook::of(true),
              (TimelineButtonLook{GlimmetColor::amber(), "Hide timeline", "Hide timeline to draw underneath  W"}));
    EXPECT_EQ(TimelineButtonLook::of(false),
              (TimelineButtonLook{Qt::white, "Show timeline", "Show timeline to scrub and trim  W"}));
}

class ReviewControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The first call to shared() runs ffmpeg, and later tests in the same process reuse its
        // movies. A failure here is fatal and keeps the test body from running.
        ASSERT_EQ(ReviewMovies::shared().error(), QString());
        ASSERT_TRUE(KitFont::ensureLoaded());
    }
    SteppedAnimator animator{true};
};

TEST_F(ReviewControlsTest, ThePlayButtonFollowsARealEditor) {
    ReviewEditor r;
    // Built before the load, so the button starts disabled and has to follow the editor when it
    // becomes ready.
    RecordingPlaybackControls controls(r.editor.get());
    ClipPlaybackButton* play = controls.playButton();
    EXPECT_FALSE(play->isEnabled()) << "not ready";
    ASSERT_TRUE(r.load());
    ASSERT_TRUE(play->isEnabled());
    EXPECT_EQ(play->accessibleName(), "Play video");
    EXPECT_EQ(KitAccessibility::value(play), "0%");
    EXPECT_FALSE(play->ring()) << "the strip shows";

    QTest::mouseClick(play, Qt::LeftButton);
    EXPECT_TRUE(r.editor->playing());
    EXPECT_EQ(play->toolTip(), "Pause video  Space");
    QTest::mouseClick(play, Qt::LeftButton);
    EXPECT_FALSE(r.editor->playing());

    // The timeline button flips the strip, and the ring shows while it is off.
    TimelineToggleButton* strip = controls.timelineButton();
    EXPECT_EQ(strip->look().color, GlimmetColor::amber());
    QTest::mouseClick(strip, Qt::LeftButton);
    EXPECT_FALSE(r.editor->showsTimeline());
    EXPECT_EQ(strip->accessibleName(), "Show timeline");
    EXPECT_TRUE(play->ring());
    QTest::mouseClick(strip, Qt::LeftButton);
    EXPECT_TRUE(r.editor->showsTimeline());

    // The playhead stays here for the take below, since only at the end does a take disable the
    // button.
    r.editor->seek(r.editor->upper());
    EXPECT_EQ(KitAccessibility::value(play), "100%");

    // A take paused at the end: the video cannot go on.
    r.editor->beginVoice();
    EXPECT_EQ(play->accessibleName(), "End of recording");
    EXPECT_EQ(play->toolTip(), "End of recording · Narration continues");
    EXPECT_FALSE(play->isEnabled());
    EXPECT_EQ(play->drawnOpacity(), 0.45);
    EXPECT_TRUE(play->ring()) << "the strip hides during a take";
    r.editor->finishVoice(std::nullopt, 0);
}

TEST_F(ReviewControlsTest, MarkButtonsSendTheKeysCommandsAndFollowTheInkClock) {
    double clock = 10;
    // The order of declarations matters: stage comes after the ink and the captured variables, so
    // it is destroyed first and takes its child controls with it while everything they refer to
    // still exists.
    Ink ink(false, {}, [&clock] { return clock; });
    QStringList sent;
    bool canUndoTakeMark = false;
    QWidget stage;
    stage.resize(800, 500);
    auto* controls = new NarrationMarkControls(
        {[&sent](const QString& id) { sent << id; }, [&canUndoTakeMark] { return canUndoTakeMark; }}, &ink,
        QSize(1179, 2556), &stage);
    controls->resize(stage.size());
    stage.show();
    EXPECT_FALSE(controls->undoButton()->isVisible()) << "no marks yet";
    EXPECT_FALSE(controls->clearButton()->isVisible());

    // A tap shows for 0.75 s on the ink's clock.
    ink.begin({0.5, 0.5});
    ink.finish();
    // A plain variable sends no signal, so the controls see the change only when they call their
    // second callback again; hence the wait.
    canUndoTakeMark = true;
    ASSERT_TRUE(waitUntil([&] { return controls->undoButton()->isVisible(); }));
    EXPECT_TRUE(controls->clearButton()->isVisible());
    // Centred in a 44-point column 11 points in from the trailing edge.
    EXPECT_EQ(controls->undoButton()->geometry(), QRect(800 - 11 - 44 + 5, 0, 34, 34));
    QTest::mouseClick(controls->undoButton(), Qt::LeftButton);
    QTest::mouseClick(controls->clearButton(), Qt::LeftButton);
    EXPECT_EQ(sent, QStringList({"z", "x"}));

    // Nothing else changes but the clock: the clear button goes by the next refresh.
    clock += 1;
    // The tap was made at 10 and shows until 10.75, so at 11 it is gone. The undo button stays
    // because canUndoTakeMark is still true.
    ASSERT_TRUE(waitUntil([&] { return !controls->clearButton()->isVisible(); }));
    EXPECT_TRUE(controls->undoButton()->isVisible());

    // Beside the buttons the stage below gets the pointer.
    EXPECT_FALSE(controls->mask().contains(QPoint(400, 250)));
    EXPECT_TRUE(controls->mask().contains(controls->undoButton()->geometry().center()));

    // A picture as wide as the stage leaves no room.
    controls->setMedia(QSize(1600, 1000));
    EXPECT_FALSE(controls->undoButton()->isVisible());
    // Qt takes an empty mask as no mask at all, so with both buttons gone it is this attribute
    // that lets the pointer through.
    EXPECT_TRUE(controls->testAttribute(Qt::WA_TransparentForMouseEvents));
    stage.hide();
}

// The pictures are saved but not compared with stored ones. One editor goes through the states in
// order, so each shot inherits the timeline, trim and playhead set before it.
TEST_F(ReviewControlsTest, Renders) {
    ReviewEditor r;
    ASSERT_TRUE(r.load());
    // Each state on its own pair, in a picture of its own.
    const auto shot = [&](const QString& name) {
        RecordingPlaybackControls controls(r.editor.get());
        controls.adjustSize();
        EXPECT_TRUE(savePicture(renderView(controls, controls.sizeHint()), name));
    };
    shot("controls-paused");
    r.editor->setShowsTimeline(false);
    // On the 4 s movie this fills 1.2 / 4 = 0.3 of the ring. After the trim below, the range runs
    // from 0.8 / 4 = 0.2 to 3.2 / 4 = 0.8 with the playhead at 2 / 4 = 0.5.
    r.editor->seek(1.2);
    shot("controls-ring");
    r.editor->trim(0.8, 3.2);
    r.editor->seek(2);
    shot("controls-ring-trimmed");
    r.editor->seek(r.editor->upper());
    r.editor->beginVoice();
    shot("controls-end-of-take");
    r.editor->finishVoice(std::nullopt, 0);

    // This clock stays at 0, so the stroke does not age and still shows when the picture is drawn.
    double clock = 0;
    Ink ink(false, {}, [&clock] { return clock; });
    ink.begin({0.3, 0.3});
    ink.extend({0.5, 0.4});
    ink.finish();
    QWidget stage;
    stage.resize(520, 300);
    auto* controls =
        new NarrationMarkControls({[](const QString&) {}, [] { return true; }}, &ink, {1179, 2556}, &stage);
    controls->resize(stage.size());
    stage.show();
    EXPECT_TRUE(controls->clearButton()->isVisible());
    EXPECT_TRUE(savePicture(renderView(stage, stage.size()), "controls-marks"));
    stage.hide();
}
