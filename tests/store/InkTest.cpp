/*
 * Drives Ink through begin, extend, finish, undo and clear, and checks the marks it keeps, the
 * times it gives them and the signals it sends; a last test checks the curve that inkPath builds
 * from points. Two kinds of ink are compared throughout. A still ink stays at time 0 and its marks
 * are simply added and removed. A timed ink takes its time from a clock, or from a playhead once
 * one is set, and that time decides which marks show and can be undone or cleared.
 */
#include "store/Ink.h"
#include "store/InkPath.h"

#include "platform/ContinuousClock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

using Mark = ClipTimeline::Mark;

// Every sample sits at the same point, so marks made here differ only in their times and end.
Mark mark(std::initializer_list<double> times, std::optional<double> end = std::nullopt) {
    Mark m;
    for (double t : times) m.samples.append({QPointF(0.5, 0.5), t});
    m.end = end;
    return m;
}

// A timed ink on a clock the test moves by hand.
struct TimedInk {
    // Ink time counts from the ink's creation, so a start of 100 exposes a raw clock reading: at
    // 102.5 the ink time is 2.5. This field has to stay above ink, because members are initialised
    // in order and the ink reads the clock while it is built.
    double clock = 100;
    Ink ink{false, {}, [this] { return clock; }};
};

}  // namespace

TEST(Ink, TheInkTime) {
    Ink still(true);
    EXPECT_EQ(still.now(), 0.0);
    // A still ink ignores the playhead and stays at 0.
    still.setPlayhead([] { return 9.0; });
    EXPECT_EQ(still.now(), 0.0);

    TimedInk timed;
    timed.clock += 2.5;
    EXPECT_DOUBLE_EQ(timed.ink.now(), 2.5);
    double playhead = 4;
    // The playhead replaces the clock altogether and is asked again on each call, so moving it
    // from 4 to 7 shows at once.
    timed.ink.setPlayhead([&] { return playhead; });
    EXPECT_EQ(timed.ink.now(), 4.0);
    playhead = 7;
    EXPECT_EQ(timed.ink.now(), 7.0);

    // The real clock starts near zero and never runs backwards.
    Ink real(false);
    const double first = real.now();
    EXPECT_GE(first, 0.0);
    EXPECT_LT(first, 1.0);
    EXPECT_GE(real.now(), first);
    EXPECT_GT(continuousSeconds(), 0.0);
}

TEST(Ink, ExtendOnlyWhileDrawing) {
    Ink ink(true);
    QSignalSpy changes(&ink, &Ink::marksChanged);
    ink.extend({0.5, 0.5});
    EXPECT_TRUE(ink.marks().isEmpty());
    ink.begin({0.1, 0.1});
    ink.extend({0.2, 0.2});
    ink.finish();
    ink.extend({0.3, 0.3});
    ASSERT_EQ(ink.marks().size(), 1);
    EXPECT_EQ(ink.marks()[0].samples.size(), 2);
    // One signal for begin and one for the extend that followed it. The extends before begin and
    // after finish change nothing, and finish on a stroke is silent.
    EXPECT_EQ(changes.count(), 2);
}

TEST(Ink, ShortMovesAreDroppedAgainstTheLastRecordedSample) {
    Ink ink(true);
    ink.begin({0, 0});
    // The shortest move that is recorded lies above 0.0014 and is at most 0.0015, measured in the
    // units of the points themselves.
    ink.extend({0.0014, 0});
    EXPECT_EQ(ink.marks()[0].samples.size(), 1);
    ink.extend({0.0015, 0});
    EXPECT_EQ(ink.marks()[0].samples.size(), 2);
    // The last point is 0.0014 from the one offered before it but 0.0025 from the last recorded one.
    ink.extend({0.0016, 0});
    // Only 0.0011 from the recorded 0.0015, so it is dropped, and the reference stays at 0.0015
    // for the next move.
    ink.extend({0.0026, 0});
    ink.extend({0.0040, 0});
    EXPECT_EQ(ink.marks()[0].samples.size(), 3);
    EXPECT_EQ(ink.marks()[0].samples.last().point, QPointF(0.0040, 0));
}

TEST(Ink, ATapOnATimedInkShowsForThreeQuartersOfASecond) {
    TimedInk t;
    t.ink.setPlayhead([] { return 5.0; });
    QSignalSpy tapped(&t.ink, &Ink::recentTapIndexChanged);
    t.ink.begin({0.3, 0.4});
    EXPECT_EQ(t.ink.activeMarkIndex(), 0);
    t.ink.finish();
    EXPECT_EQ(t.ink.activeMarkIndex(), std::nullopt);
    // A mark finished with a single sample is a tap, and on a timed ink it ends 0.75 after its
    // time: 5 + 0.75 = 5.75.
    EXPECT_EQ(t.ink.marks()[0].end, 5.75);
    EXPECT_EQ(t.ink.recentTapIndex(), 0);
    EXPECT_TRUE(t.ink.recentTapAt().has_value());
    EXPECT_EQ(tapped.count(), 1);
    // Finishing again does nothing.
    t.ink.finish();
    EXPECT_EQ(t.ink.marks()[0].end, 5.75);
    EXPECT_EQ(tapped.count(), 1);
}

TEST(Ink, ATapOnAStillStays) {
    Ink ink(true);
    ink.begin({0.3, 0.4});
    ink.finish();
    // Time never passes on a still, so a tap gets no end there, but it is still reported as the
    // recent tap.
    EXPECT_EQ(ink.marks()[0].end, std::nullopt);
    EXPECT_EQ(ink.recentTapIndex(), 0);
    EXPECT_EQ(ink.marks()[0].samples[0].time, 0.0);
}

TEST(Ink, StrokesKeepNoEnd) {
    TimedInk timed;
    Ink still(true);
    for (Ink* ink : {&timed.ink, &still}) {
        ink->begin({0.1, 0.1});
        // The timed ink goes first, so its clock has moved by exactly 1 when its second sample is
        // taken. The still ink records 0 although the same clock moves again.
        timed.clock += 1;
        ink->extend({0.2, 0.2});
        ink->extend({0.3, 0.3});
        ink->finish();
        EXPECT_EQ(ink->marks()[0].samples.size(), 3);
        EXPECT_EQ(ink->marks()[0].end, std::nullopt);
        EXPECT_EQ(ink->recentTapIndex(), std::nullopt);
    }
    EXPECT_DOUBLE_EQ(timed.ink.marks()[0].samples[1].time, 1.0);
    EXPECT_EQ(still.marks()[0].samples[1].time, 0.0);
}

TEST(Ink, ASecondBeginLeavesTheFirstMarkAsDrawn) {
    TimedInk t;
    t.ink.begin({0.1, 0.1});
    t.ink.begin({0.5, 0.5});
    EXPECT_EQ(t.ink.activeMarkIndex(), 1);
    t.ink.finish();
    // The first mark has one sample like a tap, but finish never ran on it, so it gets no end.
    // Only the active mark is finished and reported.
    EXPECT_EQ(t.ink.marks()[0].end, std::nullopt);
    EXPECT_TRUE(t.ink.marks()[1].end.has_value());
    EXPECT_EQ(t.ink.recentTapIndex(), 1);
}

TEST(Ink, UndoWithAPlayheadRemovesTheLatestVisibleMark) {
    TimedInk t;
    const Mark a = mark({1});
    const Mark b = mark({3, 6});
    // At playhead 4 only a can be undone. Mark b began at 3, but its last sample, at 6, is still
    // ahead, so undo passes over it although it is later in the list.
    t.ink.setMarks({a, b});
    t.ink.setPlayhead([] { return 4.0; });
    EXPECT_TRUE(t.ink.canUndo());
    t.ink.undo();
    EXPECT_EQ(t.ink.marks(), QList<Mark>{b});
    EXPECT_FALSE(t.ink.canUndo());
    t.ink.undo();
    EXPECT_EQ(t.ink.marks(), QList<Mark>{b});
}

TEST(Ink, UndoWithoutAPlayheadEndsTheMarkNow) {
    TimedInk t;
    t.ink.begin({0.1, 0.1});
    t.ink.finish();
    t.ink.begin({0.2, 0.2});
    t.clock += 0.5;
    t.ink.extend({0.4, 0.4});
    t.clock += 0.5;
    t.ink.undo();
    ASSERT_EQ(t.ink.marks().size(), 2);
    // Without a playhead the mark stays in the list and gets the current ink time as its end, 0.5
    // + 0.5 = 1. It also stops being the active mark, though finish was never called.
    EXPECT_DOUBLE_EQ(*t.ink.marks()[1].end, 1.0);
    EXPECT_EQ(t.ink.activeMarkIndex(), std::nullopt);
    // The tap from time 0 still shows until 0.75, which has passed: nothing is left to undo.
    EXPECT_FALSE(t.ink.canUndo());
}

TEST(Ink, UndoOnAStillRemovesTheLastMark) {
    // The end of 5 on the second mark plays no part: a still removes from the back of the list
    // whatever the times. The third undo finds an empty list and does nothing.
    Ink ink(true, {mark({0}), mark({0}, 5)});
    ink.undo();
    EXPECT_EQ(ink.marks(), QList<Mark>{mark({0})});
    ink.undo();
    ink.undo();
    EXPECT_TRUE(ink.marks().isEmpty());
}

TEST(Ink, ClearOnATimedInkEndsOnlyWhatShows) {
    TimedInk t;
    t.ink.setMarks({mark({1}, 8), mark({2}), mark({12})});
    t.ink.setPlayhead([] { return 10.0; });
    t.ink.clear();
    // At 10 the first mark has already ended and keeps its 8, the second is showing and ends now,
    // and the third begins at 12 and is left alone.
    EXPECT_EQ(t.ink.marks(), (QList<Mark>{mark({1}, 8), mark({2}, 10), mark({12})}));
}

TEST(Ink, ClearOnAStillEmptiesTheListAndAnnouncesOnlyAChange) {
    Ink ink(true, {mark({0})});
    QSignalSpy changes(&ink, &Ink::marksChanged);
    ink.clear();
    EXPECT_TRUE(ink.marks().isEmpty());
    EXPECT_EQ(changes.count(), 1);
    // The list is already empty, so no second signal is sent.
    ink.clear();
    EXPECT_EQ(changes.count(), 1);
}

TEST(Ink, CanUndoNeedsAVisibleMark) {
    EXPECT_FALSE(Ink(true).canUndo());
    EXPECT_TRUE(Ink(true, {mark({0})}).canUndo());
    TimedInk t;
    // Both marks ended before playhead 3, so there is nothing to undo although the list is not
    // empty.
    t.ink.setMarks({mark({0}, 1), mark({0, 0.5}, 2)});
    t.ink.setPlayhead([] { return 3.0; });
    EXPECT_FALSE(t.ink.canUndo());
}

TEST(Ink, SettingEqualValuesAnnouncesNothing) {
    Ink ink(true, {mark({0})});
    QSignalSpy marks(&ink, &Ink::marksChanged);
    QSignalSpy tap(&ink, &Ink::recentTapIndexChanged);
    QSignalSpy at(&ink, &Ink::recentTapAtChanged);
    // A newly built mark with the same values counts as equal, so marks are compared by content.
    ink.setMarks({mark({0})});
    ink.setRecentTapIndex(std::nullopt);
    ink.setRecentTapAt(std::nullopt);
    // Counts cannot be negative, so a sum of zero means that none of the three signals was sent.
    EXPECT_EQ(marks.count() + tap.count() + at.count(), 0);
    ink.setRecentTapIndex(0);
    ink.setRecentTapIndex(0);
    EXPECT_EQ(tap.count(), 1);
}

TEST(InkPath, SmoothsThroughMidpoints) {
    EXPECT_TRUE(inkPath({}).isEmpty());

    const QPainterPath two = inkPath({{0, 0}, {4, 2}});
    // With two points there is no middle point to curve around, so the path is a plain straight
    // line.
    ASSERT_EQ(two.elementCount(), 2);
    EXPECT_TRUE(two.elementAt(0).isMoveTo());
    EXPECT_TRUE(two.elementAt(1).isLineTo());
    EXPECT_EQ(QPointF(two.elementAt(1)), QPointF(4, 2));

    // Qt keeps a quadratic curve as the equal cubic: controls at two thirds towards the quadratic control.
    const QPointF p0(0, 0), p1(6, 6), p2(12, 0);
    const QPainterPath three = inkPath({p0, p1, p2});
    // One move, three elements for the cubic and one line. The curve runs from p0 to mid, the
    // middle of p1 and p2, with p1 as its control, and the line goes on to p2.
    ASSERT_EQ(three.elementCount(), 5);
    EXPECT_TRUE(three.elementAt(0).isMoveTo());
    EXPECT_EQ(QPointF(three.elementAt(0)), p0);
    EXPECT_TRUE(three.elementAt(1).isCurveTo());
    // With these points mid is (9, 3), and the two cubic controls come to (4, 4) and (7, 5).
    const QPointF mid = (p1 + p2) * 0.5;
    EXPECT_EQ(QPointF(three.elementAt(1)), p0 + (p1 - p0) * (2.0 / 3.0));
    EXPECT_EQ(QPointF(three.elementAt(2)), mid + (p1 - mid) * (2.0 / 3.0));
    EXPECT_EQ(QPointF(three.elementAt(3)), mid);
    EXPECT_TRUE(three.elementAt(4).isLineTo());
    EXPECT_EQ(QPointF(three.elementAt(4)), p2);

    // One point: the move alone, at the point.
    const QPainterPath one = inkPath({{3, 4}});
    ASSERT_EQ(one.elementCount(), 1);
    EXPECT_EQ(QPointF(one.elementAt(0)), QPointF(3, 4));
}
