#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <thread>

namespace glimmet {

// A thread of its own that runs posted tasks one after another, in the order they were posted.
// Destroying it runs what is still queued and then ends the thread; destroyed from one of its own
// tasks, it lets the thread finish by itself.
class SerialQueue {
public:
    explicit SerialQueue(const QString& name);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void post(std::function<void()> task);
    // True on the queue's own thread.
    bool isCurrent() const;

private:
    struct State;
    static void run(std::shared_ptr<State> state, QString name);

    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

}  // namespace glimmet
