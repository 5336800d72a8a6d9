#include "devices/usb/SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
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
