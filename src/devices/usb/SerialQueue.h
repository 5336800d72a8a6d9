#pragma once

#include "platform/WindingDownThreads.h"

#include <QString>

#include <functional>
#include <memory>
#include <thread>

namespace glimmet {

// A thread of its own that runs posted tasks one after another, in the order they were posted.
// Destroying it runs what is still queued and then ends the thread; destroyed from one of its own
// tasks, it lets the thread finish by itself. Every queue's thread is counted in WindingDownThreads,
// so the end of the process waits for one still winding down.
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
    static void run(WindingDownThreads::Ticket& ticket, std::shared_ptr<State>& shared, QString& name);

    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

}  // namespace glimmet
