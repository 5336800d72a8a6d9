#include "devices/usb/SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace glimmet;

TEST(SerialQueueTest, RunsTasksInOrderAndFinishesThemBeforeEnding) {
    std::vector<int> order;
    std::mutex mutex;
    {
        SerialQueue queue(QStringLiteral("test"));
        for (int i = 0; i < 100; ++i) {
            queue.post([&, i] {
                std::lock_guard lock(mutex);
                order.push_back(i);
            });
        }
    }
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[size_t(i)], i);
}

TEST(SerialQueueTest, MayBeDestroyedByItsOwnTask) {
    auto queue = std::make_shared<std::unique_ptr<SerialQueue>>(std::make_unique<SerialQueue>(QStringLiteral("self")));
    std::atomic<bool> done{false};
    std::atomic<bool> wasCurrent{false};
    SerialQueue* raw = queue->get();
    raw->post([queue, &done, &wasCurrent] {
        wasCurrent = (*queue)->isCurrent();
        queue->reset();
        done = true;
    });
    while (!done) std::this_thread::yield();
    EXPECT_TRUE(wasCurrent);
}

// A queue whose last owner goes on its own thread while its task still works: the end of the process waits
// for that task and for what was queued behind it, and gives up at its deadline when the task never ends.
TEST(SerialQueueTest, TheEndOfTheProcessWaitsForAQueueDroppedOnItsOwnThread) {
    using namespace std::chrono_literals;
    enum class Drop { byItsTask, withItsTasksCaptures };
    struct Case {
        const char* what;
        Drop drop;
        bool hangs;  // the task goes on only once the test lets it, after a first wait gave up
    };
    const Case cases[] = {
        {"destroyed by its task, which goes on for a while", Drop::byItsTask, false},
        {"its owner dropped while its task runs", Drop::withItsTasksCaptures, false},
        {"destroyed by its task, which hangs", Drop::byItsTask, true},
        {"its owner dropped while its task hangs", Drop::withItsTasksCaptures, true},
    };
    for (const Case& c : cases) {
        auto owner =
            std::make_shared<std::unique_ptr<SerialQueue>>(std::make_unique<SerialQueue>(QStringLiteral("winding")));
        std::atomic<bool> started{false}, release{false}, ended{false}, laterRan{false};
        (*owner)->post([owner, &c, &started, &release, &ended] {
            if (c.drop == Drop::byItsTask) owner->reset();
            started = true;
            if (c.hangs) {
                while (!release) std::this_thread::sleep_for(1ms);
            } else {
                std::this_thread::sleep_for(150ms);
            }
            ended = true;
        });
        (*owner)->post([&laterRan] { laterRan = true; });
        while (!started) std::this_thread::yield();
        // The queue's last owner is now its own thread: a running task or the captures of the two posted.
        owner.reset();

        if (c.hangs) {
            EXPECT_FALSE(WindingDownThreads::waitUntilEnded(std::chrono::steady_clock::now() + 200ms)) << c.what;
            EXPECT_FALSE(ended) << c.what;
            release = true;
        }
        EXPECT_TRUE(WindingDownThreads::waitUntilEnded(std::chrono::steady_clock::now() + 20s)) << c.what;
        EXPECT_TRUE(ended) << c.what;
        EXPECT_TRUE(laterRan) << c.what;
    }
}
