/*
 * Checks the strip for trimming and seeking in two parts: TimelineGeometry with plain numbers,
 * then the RecordingTimeline widget over a 4 s clip in a ClipEditor. The widget tests send pointer
 * and accessibility actions to the handles and the track, or change the editor directly, and read
 * the outcome from the editor and from what the strip shows. Strip and test share one editor,
 * which holds the position, the trim and the ink. The fixture lays the strip out at 50 points a
 * second, and the distances in the drags rest on that.
 */
#include "ReviewFixture.h"
#include "editing/ClipReview.h"
#include "editing/InkInput.h"
#include "editing/RecordingTimeline.h"
#include "kit/KitAccessibility.h"
#include "kit/KitFont.h"
#include "support/SteppedAnimator.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace glimmet;
using namespace glimmet::test;

namespace {

using Kind = TimelineGeometry::BarKind;

// One letter a bar from left to right, so a whole row of bars can be compared as a string such as
// oopppuuuoo.
QString kinds(const QList<TimelineGeometry::Bar>& bars) {
    QString text;
    for (const auto& bar : bars) text += bar.kind == Kind::outside ? u'o' : bar.kind == Kind::played ? u'p' : u'u';
    return text;
}

// Goes through the accessibility interface, as a screen reader would. doAction returns nothing, so
// without the check of the names an action the widget lacks would pass unnoticed.
void accessibilityAction(QWidget* widget, const QString& action) {
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(widget);
    ASSERT_TRUE(element && element->actionInterface());
    ASSERT_TRUE(element->actionInterface()->actionNames().contains(action));
    element->actionInterface()->doAction(action);
}

}  // namespace

// The strip is the track less 16 points, but at least 1, and gets one bar for every full 4 points,
// but at least one: 56 - 16 = 40 gives 10 bars, 23 - 16 = 7 gives one. At 40 points of height a
// bar is 2 + 23 × peak high, so 0.5 gives 13.5 and silence 2. With 2 peaks for 10 bars, the fifth
// and the tenth bar take one each and the others stay at 2.
TEST(TimelineGeometry, BarsAboutOnePerFourPointsIntoThreePaths) {
    const struct {
        const char* name;
        double trackWidth;
        QList<float> waveform;
        double lower, upper, position;
        QString kinds;
        QList<double> heights;
    } cases[] = {
        {"a track of 16 points draws one bar on a strip of 1", 16, {}, 0, 4, 0, "u", {2}},
        {"zero width", 0, {0.5}, 0, 4, 0, "u", {13.5}},
        {"7 points of strip still one bar", 23, {}, 0, 4, 0, "u", {2}},
        {"8 points of strip make two", 24, {1, 0}, 0, 4, 0, "uu", {25, 2}},
        {"played up to the playhead",
         56,
         {0, 0.5, 1, 0.25, 0, 0, 0, 0, 0, 0},
         0,
         4,
         1.5,
         "ppppuuuuuu",
         {2, 13.5, 25, 7.75, 2, 2, 2, 2, 2, 2}},
        {"trimmed away on both sides", 56, {}, 1, 3, 2, "oopppuuuoo", {2, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
        {"more bars than peaks share none", 56, {0.2, 0.6}, 0, 4, 0, "uuuuuuuuuu", {2, 2, 2, 2, 6.6, 2, 2, 2, 2, 15.8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The arguments are track width, duration, lower bound, upper bound and position. With 10
        // bars over 4 s the centres lie at 0.2, 0.6, 1.0 and so on, so a playhead at 1.5 has four
        // played bars behind it.
        const TimelineGeometry g(c.trackWidth, 4, c.lower, c.upper, c.position);
        const auto bars = g.bars(c.waveform, 40);
        EXPECT_EQ(kinds(bars), c.kinds);
        // Ends the test on a different count, since the loop indexes both lists.
        ASSERT_EQ(bars.size(), c.heights.size());
        for (qsizetype i = 0; i < bars.size(); ++i) {
            EXPECT_NEAR(bars[i].rect.height(), c.heights[i], 1e-4) << i;
            EXPECT_NEAR(bars[i].rect.center().y(), 20, 1e-9);
            // Bars sit in the middle of equal slots after an inset of 8: ten bars on 40 points
            // have their centres at 10, 14, 18 and so on.
            EXPECT_NEAR(bars[i].rect.center().x(), 8 + (i + 0.5) * g.W / bars.size(), 1e-9);
        }
        const auto paths = TimelineGeometry::paths(bars);
        EXPECT_EQ(paths.outside.isEmpty(), !c.kinds.contains(u'o'));
        EXPECT_EQ(paths.played.isEmpty(), !c.kinds.contains(u'p'));
        EXPECT_EQ(paths.unplayed.isEmpty(), !c.kinds.contains(u'u'));
    }
}

// W and D divide when points and seconds are converted, so they stay at least 1 and 0.001. NaN
// needs a case of its own: comparisons with it are false, so a plain maximum can let it through,
// depending on the order of its arguments.
TEST(TimelineGeometry, BoundsNeverDivideByZero) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const TimelineGeometry zero(0, 0, 0, 0, 0);
    EXPECT_EQ(zero.W, 1);
    EXPECT_EQ(zero.D, 0.001);
    const TimelineGeometry odd(nan, nan, nan, nan, nan);
    EXPECT_EQ(odd.W, 1);
    EXPECT_EQ(odd.D, 0.001);
    EXPECT_EQ(odd.playX, 0);
    EXPECT_TRUE(std::isfinite(odd.time(100)));
}

// A handle is 16 points wide. When the bounds are closer than that, both handles move outward by
// half of what is lacking: bounds both at 50 give 16 / 2 = 8 each. The playhead shows only when it
// is at least 6 points from both bounds, so beside a bound at 100 it shows at 106 but not at
// 105.9.
TEST(TimelineGeometry, HandlesPushApartAndHideThePlayhead) {
    const struct {
        double lowerX, upperX, playX;
        double gap;
        bool playhead;
    } cases[] = {
        {100, 104, 102, 6, false},  // 4 points apart: 6 outward each, the frames touch
        {100, 116, 108, 0, true},   // 16 apart: no push
        {100, 200, 105.9, 0, false}, {100, 200, 106, 0, true}, {100, 200, 194.5, 0, false}, {50, 50, 50, 8, false},
    };
    for (const auto& c : cases) {
        // A track of 216 points has a strip of 200, and 200 s map one to one.
        const TimelineGeometry g(216, 200, c.lowerX, c.upperX, c.playX);
        EXPECT_NEAR(g.handleGap(), c.gap, 1e-9) << c.lowerX << " " << c.upperX;
        EXPECT_EQ(g.playheadVisible(), c.playhead) << c.playX;
        // The free space between the inner edges of the handles: bounds at 100 and 200 leave 100 -
        // 16 = 84 points, and close bounds leave 0, never an overlap.
        EXPECT_NEAR(g.endHandleX() - (g.startHandleX() + 16), std::max(0.0, c.upperX - c.lowerX - 16), 1e-9);
    }
}

TEST(TimelineGeometry, HandleValuesKeepTheirDistance) {
    const struct {
        bool start;
        std::optional<double> trimStart;
        double upper, delta, value;
    } cases[] = {
        {true, std::nullopt, 4, 1, 1},   {true, 1.0, 4, 1, 2},
        {true, 1.0, 4, 5, 3.9},          {true, 1.0, 4, -3, 0},
        {false, std::nullopt, 4, -1, 3}, {false, 1.0, 3, -5, 1.1},
        {false, 1.0, 3, 5, 4},           {true, 1.0, 4, std::numeric_limits<double>::quiet_NaN(), 1},
    };
    for (const auto& c : cases) {
        const double value = c.start ? TimelineGeometry::startHandleValue(c.trimStart, c.upper, c.delta)
                                     : TimelineGeometry::endHandleValue(c.trimStart, c.upper, 4, c.delta);
        EXPECT_NEAR(value, c.value, 1e-9) << c.start << " " << c.delta;
    }
}

class RecordingTimelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(ReviewMovies::shared().error(), QString());
        ASSERT_TRUE(KitFont::ensureLoaded());
        ASSERT_TRUE(r.load());
        host.resize(420, 520);
        strip = new RecordingTimeline(r.editor.get(), false, &host);
        // A strip of 200 points for the 4 s clip: 50 points a second.
        strip->setGeometry(0, 0, 256, 400);
        host.show();
        // The track is 216 points wide and loses 16 for the handles. If a margin changes, this
        // fails first, before the drags give odd times.
        ASSERT_EQ(strip->trackGeometry().W, 200);
    }
    void TearDown() override { host.hide(); }

    // Gives coordinates in the host, not on the screen, because the events are sent to the host's
    // window.
    QPoint global(QWidget* widget, QPointF local) const { return widget->mapTo(&host, local.toPoint()); }
    void press(QWidget* widget, QPointF at) {
        // Sent to the window and not to the widget, so Qt finds the receiver under the pointer as
        // it does for a real mouse; a widget that is covered gets nothing.
        QTest::mousePress(host.windowHandle(), Qt::LeftButton, {}, global(widget, at));
    }
    void move(QWidget* widget, QPointF to) { QTest::mouseMove(host.windowHandle(), global(widget, to)); }
    void release(QWidget* widget, QPointF at) {
        QTest::mouseRelease(host.windowHandle(), Qt::LeftButton, {}, global(widget, at));
    }
    // Drags a handle by `dx` points in two steps, checking what shows before the release.
    void dragHandle(TrimHandle* handle, double dx, const std::function<void()>& midway = {}) {
        // The caller must already have set pressGlobal to this same point of the handle, in host
        // coordinates.
        const QPointF centre(8, 20);
        press(handle, centre);
        move(handle, centre + QPointF(dx / 2, 0));
        // The handle moved under the pointer; the translation counts from where it began.
        QTest::mouseMove(host.windowHandle(), pressGlobal + QPoint(int(dx), 0));
        if (midway) midway();
        QTest::mouseRelease(host.windowHandle(), Qt::LeftButton, {}, pressGlobal + QPoint(int(dx), 0));
    }

    // Reduced motion: values reach their ends at once, so tests on the fixture's strip need no
    // steps.
    SteppedAnimator animator{true};
    ReviewEditor r;
    // Declared after r and so destroyed before it: the strip is the host's child and uses the
    // editor that r owns, so it has to go first.
    QWidget host;
    RecordingTimeline* strip = nullptr;
    QPoint pressGlobal;
};

// At 50 points a second, 400 points ask for 8 s on a clip of 4 s, which runs into a bound. A
// handle that ends at the clip's own start or end stores nullopt, not 0 or 4.
TEST_F(RecordingTimelineTest, HandleDragsPreviewThenTrimWithinBounds) {
    ClipEditor& editor = *r.editor;
    const struct {
        const char* name;
        bool start;
        double dx;
        std::optional<double> trimStart, trimEnd;
    } cases[] = {
        {"start a second in", true, 50, 1.0, std::nullopt},
        {"start past the end stops 0.1 s before it", true, 400, 3.9, std::nullopt},
        {"start left of 0 stops at 0", true, -400, std::nullopt, std::nullopt},
        {"end a second back", false, -50, std::nullopt, 3.0},
        {"end past the start stops 0.1 s after it", false, -400, std::nullopt, 0.1},
        {"end past the clip stops at its end", false, 400, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Lifts the bounds of the case before, so both handles are back at the ends of the clip.
        // The handle's place is read only after this.
        editor.trim(std::nullopt, std::nullopt);
        TrimHandle* handle = c.start ? strip->startHandle() : strip->endHandle();
        pressGlobal = global(handle, QPointF(8, 20));
        const ClipTimeline before = editor.timeline();
        dragHandle(handle, c.dx, [&] {
            EXPECT_TRUE(handle->dragged());
            EXPECT_EQ(editor.timeline(), before) << "nothing stored before the release";
            // The readout already follows the drag while the timeline does not: a start at 1 shows
            // the clock text for 3 s.
            const double lower = c.trimStart.value_or(0), upper = c.trimEnd.value_or(4);
            EXPECT_EQ(strip->readout().value(1), "/ " + ClipReview::formatClock(upper - lower));
        });
        EXPECT_FALSE(handle->dragged());
        ASSERT_TRUE(editor.timeline().trimStart.has_value() == c.trimStart.has_value());
        if (c.trimStart) {
            EXPECT_NEAR(*editor.timeline().trimStart, *c.trimStart, 1e-6);
        }
        ASSERT_TRUE(editor.timeline().trimEnd.has_value() == c.trimEnd.has_value());
        if (c.trimEnd) {
            EXPECT_NEAR(*editor.timeline().trimEnd, *c.trimEnd, 1e-6);
        }
    }
    // A double click on either handle lifts both bounds.
    editor.trim(1, 3);
    QTest::mouseDClick(host.windowHandle(), Qt::LeftButton, {}, global(strip->endHandle(), {8, 20}));
    EXPECT_EQ(editor.timeline().trimStart, std::nullopt);
    EXPECT_EQ(editor.timeline().trimEnd, std::nullopt);
}

TEST_F(RecordingTimelineTest, AccessibilityStepsTrimByATenthAndSeekBySeconds) {
    ClipEditor& editor = *r.editor;
    accessibilityAction(strip->startHandle(), QAccessibleActionInterface::increaseAction());
    // A trim that was not stored reads as -1 and fails the check instead of reading an empty
    // optional.
    EXPECT_NEAR(editor.timeline().trimStart.value_or(-1), 0.1, 1e-9);
    accessibilityAction(strip->endHandle(), QAccessibleActionInterface::decreaseAction());
    EXPECT_NEAR(editor.timeline().trimEnd.value_or(-1), 3.9, 1e-9);
    // 3.9 s reads 0:03: the clock text drops the fraction and does not round up.
    EXPECT_EQ(KitAccessibility::value(strip->endHandle()), "0:03");

    editor.seek(1);
    accessibilityAction(strip->track(), QAccessibleActionInterface::increaseAction());
    EXPECT_DOUBLE_EQ(editor.position(), 2);
    EXPECT_EQ(KitAccessibility::value(strip->track()), "0:02");
    // From 2 the first step goes to 1. The second would reach 0, but the trim start set above is
    // 0.1.
    accessibilityAction(strip->track(), QAccessibleActionInterface::decreaseAction());
    accessibilityAction(strip->track(), QAccessibleActionInterface::decreaseAction());
    EXPECT_NEAR(editor.position(), 0.1, 1e-9) << "held at the trim start";
    EXPECT_EQ(QAccessible::queryAccessibleInterface(strip->track())->text(QAccessible::Name), "Recording position");
}

TEST_F(RecordingTimelineTest, ScrubbingPausesAndPlaysOnOnlyWhenItWasPlaying) {
    ClipEditor& editor = *r.editor;
    TimelineTrack* track = strip->track();
    // 8 points in is 0 s, then 50 points a second.
    press(track, {8 + 100, 20});
    EXPECT_DOUBLE_EQ(editor.position(), 2);
    move(track, {8 + 150, 20});
    EXPECT_DOUBLE_EQ(editor.position(), 3);
    release(track, {8 + 150, 20});
    // It was paused before the press, so the release leaves it paused.
    EXPECT_FALSE(editor.playing());

    editor.toggle();
    ASSERT_TRUE(editor.playing());
    press(track, {8 + 50, 20});
    // The press pauses playback, and the track remembers in resumes that it has to go on after the
    // release.
    EXPECT_FALSE(editor.playing());
    EXPECT_TRUE(track->resumes());
    move(track, {8 + 75, 20});
    release(track, {8 + 75, 20});
    EXPECT_TRUE(editor.playing());
    // A wide margin, since playback goes on between the release and this reading.
    EXPECT_NEAR(editor.position(), 1.5, 0.1);
    editor.pause();
}

TEST_F(RecordingTimelineTest, DrawingDimsTheStripAndNarratingHidesIt) {
    {
        SteppedAnimator motion(false);
        auto* moving = new RecordingTimeline(r.editor.get(), false, &host);
        moving->setGeometry(0, 0, 256, 400);
        moving->show();
        r.editor->ink().begin({0.5, 0.5});
        // The pointer passes through from the beginning of the mark, before any step of the fade
        // has run.
        EXPECT_TRUE(moving->testAttribute(Qt::WA_TransparentForMouseEvents));
        // Two steps of 0.05 s pass the 0.085 s of the fade, so the second check can ask for
        // exactly 0.1. On the way back 0.15 s is still under 0.21 s and 0.25 s is past it.
        motion.run(0.05);
        EXPECT_GT(moving->opacity(), 0.1);
        motion.run(0.05);
        EXPECT_DOUBLE_EQ(moving->opacity(), 0.1) << "in 0.085 s";
        r.editor->ink().finish();
        motion.run(0.15);
        EXPECT_LT(moving->opacity(), 1);
        motion.run(0.1);
        EXPECT_DOUBLE_EQ(moving->opacity(), 1) << "out in 0.21 s";
        EXPECT_FALSE(moving->testAttribute(Qt::WA_TransparentForMouseEvents));

        moving->setNarrating(true);
        // Hiding waits for the end of the fade: the strip is still there after 0.08 s and gone
        // after 0.18 s, together with its readout view.
        motion.run(0.08);
        EXPECT_TRUE(moving->isVisible()) << "fading";
        motion.run(0.1);
        EXPECT_FALSE(moving->isVisible());
        EXPECT_FALSE(moving->readoutView()->isVisible());
        // Deleted while its animator still exists; as the host's child it would otherwise live on
        // to the end of the test.
        delete moving;
    }
    r.editor->setShowsTimeline(false);
    EXPECT_FALSE(strip->isVisible());
    r.editor->setShowsTimeline(true);
    EXPECT_TRUE(strip->isVisible());
    EXPECT_TRUE(strip->readoutView()->isVisible());
}

TEST_F(RecordingTimelineTest, OnlyThePanelTakesThePointer) {
    // Over the picture the ink below gets the drag; over the panel the track does.
    InkInput ink(&r.editor->ink(), &host);
    // The ink covers the same area but lies under the strip, so it gets a press only where the
    // strip lets one through.
    ink.setGeometry(0, 0, 256, 400);
    ink.lower();
    ink.show();
    QTest::mousePress(host.windowHandle(), Qt::LeftButton, {}, {20, 20});
    QTest::mouseMove(host.windowHandle(), {80, 90});
    QTest::mouseRelease(host.windowHandle(), Qt::LeftButton, {}, {80, 90});
    EXPECT_EQ(r.editor->ink().marks().size(), 1) << "the readout corner passes it on";
    QTest::mousePress(host.windowHandle(), Qt::LeftButton, {}, strip->track()->mapTo(&host, QPoint(108, 20)));
    QTest::mouseRelease(host.windowHandle(), Qt::LeftButton, {}, strip->track()->mapTo(&host, QPoint(108, 20)));
    // Still one mark, so the track took the press: 108 is 8 of inset plus 100 points, which is 2
    // s.
    EXPECT_EQ(r.editor->ink().marks().size(), 1);
    EXPECT_DOUBLE_EQ(r.editor->position(), 2);
}

// The position moves 60 times a second while playing, and only the playhead, the readout and the
// track's value follow it: each still shows the playing position once it stops.
TEST_F(RecordingTimelineTest, ThePlayheadReadoutAndValueFollowPlayback) {
    ClipEditor& editor = *r.editor;
    editor.seek(0.5);
    ASSERT_TRUE(waitUntil([&] { return editor.ready(); }));
    QStringList readouts;
    QObject::connect(&editor, &ClipEditor::positionChanged, strip, [&] {
        const QString name = strip->readoutView()->accessibleName();
        // Keeps a text only when it differs from the last, so many position changes become one
        // entry for each second shown, and a jump or a step back would be seen.
        if (readouts.isEmpty() || readouts.last() != name) readouts << name;
    });
    editor.toggle();
    // Stops after 2 s and well before 3, so the readout passes through exactly three texts. The
    // second condition ends the wait if playback stops by itself.
    ASSERT_TRUE(waitUntil([&] { return editor.position() >= 2.2 || !editor.playing(); }));
    editor.pause();
    EXPECT_EQ(readouts, QStringList({"0:00 / 0:04", "0:01 / 0:04", "0:02 / 0:04"}));
    EXPECT_EQ(KitAccessibility::value(strip->track()), ClipReview::formatClock(editor.position()));
    EXPECT_EQ(strip->readoutView()->accessibleName(), strip->readout().join(u' '));
    // The view has to grow and shrink with its text, or a longer readout would be cut off.
    EXPECT_EQ(strip->readoutView()->size(), strip->readoutView()->sizeHint());
}

// The track keeps the bars it drew: through seeks that move bars from unplayed to played and back and
// trims that move them outside, it draws what a strip drawing for the first time draws.
TEST_F(RecordingTimelineTest, TheTrackDrawsWhatAFreshOneDrawsAsItsBarsChange) {
    ClipEditor& editor = *r.editor;
    ASSERT_TRUE(waitUntil([&] { return editor.ready(); }));
    // The strip of 200 points has 50 bars, 0.08 s apart, with centres at 1.48 and 1.56. The step
    // from 1.5 to 1.52 therefore turns no bar and only moves the playhead, while 3.9 and then 0.2
    // turn nearly all of them.
    const struct {
        double position;
        std::optional<double> trimStart, trimEnd;
    } steps[] = {
        {0, std::nullopt, std::nullopt},
        {1.5, std::nullopt, std::nullopt},
        {1.52, std::nullopt, std::nullopt},
        {3.9, std::nullopt, std::nullopt},
        {0.2, std::nullopt, std::nullopt},
        {2, 1.0, 3.0},
        {2, std::nullopt, 3.0},
        {0.5, std::nullopt, std::nullopt},
    };
    QImage first;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.position);
        // The trim comes first, so that whatever it does to the position, the seek after it
        // decides where the step ends.
        editor.trim(step.trimStart, step.trimEnd);
        editor.seek(step.position);
        ASSERT_TRUE(waitUntil([&] { return std::abs(editor.position() - step.position) < 1e-6; }));
        const QImage kept = strip->track()->grab().toImage();
        QWidget freshHost;
        // Same host size and same geometry, so the two pictures can match pixel for pixel. The
        // host is local to the step and takes its strip with it.
        freshHost.resize(host.size());
        auto* fresh = new RecordingTimeline(&editor, false, &freshHost);
        fresh->setGeometry(strip->geometry());
        freshHost.show();
        const QImage drawn = fresh->track()->grab().toImage();
        // Two null images would compare as equal, so the grab is checked before the comparison.
        ASSERT_FALSE(kept.isNull());
        EXPECT_EQ(kept, drawn);
        if (first.isNull()) first = kept;
    }
    // The steps changed what the track shows at all.
    EXPECT_NE(strip->track()->grab().toImage(), first);
}
