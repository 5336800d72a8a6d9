#include "devices/usb/SerialQueue.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

#include <pthread.h>

namespace glimmet {

struct SerialQueue::State {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> tasks;
    bool closing = false;
};

SerialQueue::SerialQueue(const QString& name) : m_state(std::make_shared<State>()) {
    // Counted from now, so the end of the process never misses a queue that has not started yet.
    m_thread = std::thread([ticket = WindingDownThreads::Ticket(), state = m_state, name = QString(name)]() mutable {
        run(ticket, state, name);
    });
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(m_state->mutex);
        m_state->closing = true;
    }
    m_state->wake.notify_all();
    if (isCurrent()) {
        WindingDownThreads::adopt(std::move(m_thread));
    } else {
        m_thread.join();
    }
}

void SerialQueue::post(std::function<void()> task) {
    {
        std::lock_guard lock(m_state->mutex);
        m_state->tasks.push_back(std::move(task));
    }
    m_state->wake.notify_one();
}

bool SerialQueue::isCurrent() const { return std::this_thread::get_id() == m_thread.get_id(); }

void SerialQueue::run(WindingDownThreads::Ticket& ticket, std::shared_ptr<State>& shared, QString& name) {
    // Dropped last, once the thread holds nothing more.
    const WindingDownThreads::Ticket held = std::move(ticket);
    const std::shared_ptr<State> state = std::move(shared);
    // Thread names are cut at 15 characters by the kernel.
    pthread_setname_np(pthread_self(), std::exchange(name, {}).left(15).toUtf8().constData());
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(state->mutex);
            state->wake.wait(lock, [&] { return state->closing || !state->tasks.empty(); });
            if (state->tasks.empty()) return;
            task = std::move(state->tasks.front());
            state->tasks.pop_front();
        }
        task();
        // The task's captures die here, on the queue's thread, before the next task runs.
        task = nullptr;
    }
}

}  // namespace glimmet
