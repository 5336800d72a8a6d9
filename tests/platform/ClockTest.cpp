/*
 * Exercises QtClock in real time and FakeClock by moving its time by hand. In both, the handle
 * returned by after() decides the fate of the call: destroying it before the call is due cancels
 * it.
 */
#include "platform/Clock.h"
#include "support/QtWait.h"

#include <gtest/gtest.h>

using namespace glimmet;

TEST(QtClock, RunsScheduledCallAndCancelsOnDestruction) {
    QtClock clock;
    int fired = 0;
    int cancelled = 0;
    auto keep = clock.after(0.02, [&] { ++fired; });
    {
        auto dropped = clock.after(0.01, [&] { ++cancelled; });
    }
    EXPECT_TRUE(waitUntil([&] { return fired == 1; }));
    // Keeps spinning after the kept call has fired, so that a cancelled or repeated call would
    // still be counted.
    spinFor(30);
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(fired, 1);
}

TEST(QtClock, CallMayDropItsOwnHandle) {
    QtClock clock;
    std::unique_ptr<ScheduledCall> handle;
    bool fired = false;
    handle = clock.after(0, [&] {
        // The next line still uses the lambda's captures, so the callable must outlive its own
        // handle until it returns.
        handle.reset();
        fired = true;
    });
    EXPECT_TRUE(waitUntil([&] { return fired; }));
}

TEST(QtClock, NowIsMonotonic) {
    QtClock clock;
    const double a = clock.now();
    spinFor(15);
    EXPECT_GT(clock.now(), a);
}

#include "support/FakeDesktop.h"

TEST(FakeClock, RunsDueCallsInTimeOrderAndHonoursCancellation) {
    FakeClock clock;
    QList<int> order;
    auto late = clock.after(2, [&] { order.append(2); });
    auto early = clock.after(1, [&] { order.append(1); });
    auto gone = clock.after(1.5, [&] { order.append(99); });
    gone.reset();
    clock.advance(1.9);
    EXPECT_EQ(order, QList<int>({1}));
    // Brings the time to exactly 2: a call due at the new time runs.
    clock.advance(0.1);
    EXPECT_EQ(order, QList<int>({1, 2}));
    EXPECT_EQ(clock.pendingCalls(), 0);
}
