/*
 * Checks that a name counts as held while at least one lease on it lives, that a lease may outlast
 * the registry that issued it, and that holds from several threads leave nothing behind.
 */
#include "store/ActiveWriters.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace glimmet;

TEST(ActiveWriters, ANameIsHeldUntilItsLastLeaseEnds) {
    auto writers = ActiveWriters::create();
    auto first = writers->hold(QStringLiteral("a.mp4.partial"));
    {
        auto second = writers->hold(QStringLiteral("a.mp4.partial"));
        // Moving passes the hold on without adding one, so leaving this block ends one hold and
        // leaves the one in `first`.
        ActiveWriters::Lease moved = std::move(second);
        EXPECT_TRUE(writers->isHeld(QStringLiteral("a.mp4.partial")));
    }
    EXPECT_TRUE(writers->isHeld(QStringLiteral("a.mp4.partial")));
    first.release();
    first.release();  // a second release does nothing
    EXPECT_FALSE(writers->isHeld(QStringLiteral("a.mp4.partial")));
}

TEST(ActiveWriters, ALeaseOutlivingItsRegistryIsHarmless) {
    ActiveWriters::Lease lease;
    {
        auto writers = ActiveWriters::create();
        lease = writers->hold(QStringLiteral("x"));
    }
    lease.release();
}

TEST(ActiveWriters, HoldsFromManyThreads) {
    auto writers = ActiveWriters::create();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&writers, t] {
            // The lease dies at the end of each pass, so 8 threads make 1600 short holds in total.
            for (int i = 0; i < 200; ++i) auto lease = writers->hold(QString::number(t));
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_TRUE(writers->snapshot().isEmpty());
}
