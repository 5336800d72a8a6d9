#include "devices/usb/SerialQueue.h"

#include <condition_variable>
#include <deque>
#include <mutex>

#include <pthread.h>

namespace glimmet {

struct SerialQueue::State {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> tasks;
    bool closing = false;
};

SerialQueue::SerialQueue(const QString& name) : m_state(std::make_shared<State>()) {
    m_thread = std::thread(&SerialQueue::run, m_state, name);
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(m_state->mutex);
        m_state->closing = true;
    }
    m_state->wake.notify_all();
    if (isCurrent()) {
        m_thread.detach();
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

void SerialQueue::run(std::shared_ptr<State> state, QString name) {
    // Thread names are cut at 15 characters by the kernel.
    pthread_setname_np(pthread_self(), name.left(15).toUtf8().constData());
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
