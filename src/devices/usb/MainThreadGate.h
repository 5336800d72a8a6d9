#pragma once

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <memory>
#include <mutex>

namespace glimmet {

// Lets worker threads reach an object on the main thread that may be destroyed meanwhile: the
// object closes the gate in its destructor, and nothing passes a closed gate.
class MainThreadGate {
public:
    explicit MainThreadGate(QObject* target) : m_target(target) {}

    // On the target's thread, before it goes.
    void close() {
        std::lock_guard lock(m_mutex);
        m_target = nullptr;
    }

    // Runs `task` later on the target's thread, unless the gate is closed by then.
    void post(std::function<void()> task) {
        std::lock_guard lock(m_mutex);
        if (m_target) QMetaObject::invokeMethod(m_target, std::move(task), Qt::QueuedConnection);
    }

    // Runs `task` now, on the calling thread, while the gate is held open.
    template <typename Task>
    void whileOpen(Task&& task) {
        std::lock_guard lock(m_mutex);
        if (m_target) task();
    }

private:
    std::mutex m_mutex;
    QObject* m_target;
};

}  // namespace glimmet
