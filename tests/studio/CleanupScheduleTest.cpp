/*
 * Drives the cleanup schedule with clocks moved by hand, so that hours pass at once, and checks
 * how the gallery selection is repaired after a cleanup. The schedule asks mayRun before a later
 * run, then hands the run a finished callback, and the next wait begins when that is called. Loop
 * notes the time of each run and can hold finished back to imitate a slow one. SleepingClock
 * covers the case where time jumps while timers stand still.
 */
#include "studio/CleanupSchedule.h"
#include "studio/CleanupSelection.h"

#include "support/FakeDesktop.h"

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

constexpr double kSixHours = CleanupSchedule::kPeriodSeconds;

// The callbacks made here capture this and read the flags when they are called, so a test can
// change mayRun or hold between steps. A Loop must stay in place and outlive its schedule, which
// is why it is declared first.
struct Loop {
    FakeClock clock;
    bool mayRun = true;
    QList<double> runs;
    // Runs finish at once unless the test holds them.
    bool hold = false;
    // There is room for one callback: a second held run overwrites the first.
    std::function<void()> held;

    std::unique_ptr<CleanupSchedule> make() {
        return std::make_unique<CleanupSchedule>(
            clock, [this] { return mayRun; },
            [this](std::function<void()> finished) {
                runs.append(clock.now());
                if (hold) {
                    held = std::move(finished);
                } else {
                    finished();
                }
            });
    }
};

}  // namespace

TEST(CleanupSchedule, FirstRunAtOnceThenEverySixHours) {
    Loop loop;
    auto schedule = loop.make();
    schedule->start();
    EXPECT_TRUE(loop.runs.isEmpty());  // not inside start(): once the main thread is free
    loop.clock.advance(0);
    ASSERT_EQ(loop.runs.size(), 1);
    const double first = loop.runs[0];
    loop.clock.advance(kSixHours - 1);
    EXPECT_EQ(loop.runs.size(), 1);
    loop.clock.advance(1);
    EXPECT_EQ(loop.runs, QList<double>({first, first + kSixHours}));
    // Two periods in one jump must still give two runs, each at its own due time and not both at
    // the end.
    loop.clock.advance(2 * kSixHours);
    EXPECT_EQ(loop.runs, QList<double>({first, first + kSixHours, first + 2 * kSixHours, first + 3 * kSixHours}));
}

TEST(CleanupSchedule, TheFirstRunIgnoresBusyLaterOnesAreSkipped) {
    Loop loop;
    loop.mayRun = false;
    auto schedule = loop.make();
    schedule->start();
    loop.clock.advance(0);
    ASSERT_EQ(loop.runs.size(), 1);
    const double first = loop.runs[0];

    // Due while busy: skipped, not postponed to the moment it is free again.
    loop.clock.advance(kSixHours);
    EXPECT_EQ(loop.runs.size(), 1);
    loop.mayRun = true;
    // The skipped slot was first + 6 h, so the next is first + 12 h. One second before that there
    // is still no run, although the way has long been free.
    loop.clock.advance(kSixHours - 1);
    EXPECT_EQ(loop.runs.size(), 1);
    loop.clock.advance(1);
    EXPECT_EQ(loop.runs, QList<double>({first, first + 2 * kSixHours}));
}

TEST(CleanupSchedule, WaitsForARunToFinishBeforeTheNextWait) {
    Loop loop;
    loop.hold = true;
    auto schedule = loop.make();
    schedule->start();
    loop.clock.advance(0);
    loop.clock.advance(3 * kSixHours);
    EXPECT_EQ(loop.runs.size(), 1);
    // The run lasts 18 hours and 100 seconds, and three periods passing meanwhile start nothing.
    // The six hours then count from the finish, so the second run comes 24 hours and 100 seconds
    // after the first.
    loop.clock.advance(100);
    loop.held();
    loop.clock.advance(kSixHours);
    EXPECT_EQ(loop.runs.size(), 2);
    EXPECT_DOUBLE_EQ(loop.runs[1] - loop.runs[0], 3 * kSixHours + 100 + kSixHours);
}

TEST(CleanupSchedule, EndsWithItsHandleAndIgnoresALateFinish) {
    Loop loop;
    loop.hold = true;
    auto schedule = loop.make();
    schedule->start();
    loop.clock.advance(0);
    // The schedule is gone while its run is still going. The callback it gave out must stay
    // callable after that.
    schedule.reset();
    loop.held();  // the run of a gone loop arms nothing
    EXPECT_EQ(loop.clock.pendingCalls(), 0);

    // A restart replaces the loop: the earlier run's finish does not add a second timer.
    schedule = loop.make();
    schedule->start();
    loop.clock.advance(0);
    // The first callback is moved out before the restart, because the new run puts its own in the
    // same place.
    auto stale = std::move(loop.held);
    schedule->start();
    loop.clock.advance(0);
    stale();
    loop.held();
    // Both finishes were called, but just the one from the current loop arms a timer.
    EXPECT_EQ(loop.clock.pendingCalls(), 1);
}

TEST(CleanupSelection, RepairsTheGallerySelection) {
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), gone = QUuid::createUuid();
    struct Case {
        const char* name;
        Page page;
        QList<QUuid> shown;
        QUuid selected;
        QSet<QUuid> picked;
        CleanupSelection expected;
    };
    // A focus still listed keeps the picks as they are. A lost one moves to the first item shown,
    // which becomes the sole pick, so b is dropped although it is still listed. When the list is
    // empty the Shelf page gives way to home, while Shared stays open with nothing selected.
    // Outside the gallery nothing is touched.
    const Case cases[] = {
        {"focus still listed", Page::recent, {a, b}, b, {a, b}, {Page::recent, b, {a, b}}},
        {"focus gone", Page::recent, {a, b}, gone, {gone, b}, {Page::recent, a, {a}}},
        {"nothing focused", Page::trash, {a}, {}, {}, {Page::trash, a, {a}}},
        {"emptied Shared", Page::recent, {}, gone, {gone}, {Page::recent, {}, {}}},
        {"emptied Shelf", Page::shelf, {}, gone, {gone}, {Page::home, {}, {}}},
        {"not a gallery", Page::editor, {}, gone, {gone}, {Page::editor, gone, {gone}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(selectionAfterCleanup(c.page, c.shown, c.selected, c.picked), c.expected) << c.name;
}

namespace {

// A clock whose time can jump ahead without its timers firing, as across a system sleep.
class SleepingClock : public Clock {
public:
    double now() const override { return m_now; }
    Date date() const override { return Date{m_now}; }
    std::unique_ptr<ScheduledCall> after(double, std::function<void()> call) override {
        m_call = std::move(call);
        return std::make_unique<ScheduledCall>();
    }
    // The slot is emptied before the call runs, because the call arms the next timer through
    // after() and so fills m_call again. Something must have been scheduled, as calling an empty
    // std::function throws.
    void fire() { std::exchange(m_call, {})(); }

    double m_now = 0;
    std::function<void()> m_call;
};

}  // namespace

TEST(CleanupSchedule, ARunDueDuringASleepHappensSoonAfterWaking) {
    SleepingClock clock;
    int runs = 0;
    CleanupSchedule schedule(
        clock, [] { return true; },
        [&](std::function<void()> finished) {
            ++runs;
            finished();
        });
    schedule.start();
    clock.fire();
    ASSERT_EQ(runs, 1);
    // An hour awake, then a night asleep: the next timer fires a minute after waking, and the run is due.
    clock.m_now += 3600;
    clock.fire();
    EXPECT_EQ(runs, 1);
    // More than eleven hours have now passed on the clock since the first run, well over the
    // six-hour period, so one firing is enough.
    clock.m_now += 10 * 3600 + CleanupSchedule::kCheckSeconds;
    clock.fire();
    EXPECT_EQ(runs, 2);
}
