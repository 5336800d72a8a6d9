#pragma once

#include <QTimer>

#include <chrono>
#include <memory>
#include <utility>

namespace glimmet {

// Every timing the app promises (a teardown after the preview hides, a first-frame watch, a
// handshake deadline, a delay, an auto-hide) fires no earlier than stated. Qt's default coarse
// timers may come up to 5% early; precise ones never before their interval. Such timers are made here.

// A single-shot precise timer, not yet started, owned by the parent.
inline QTimer* makePreciseTimer(QObject* parent) {
    auto* timer = new QTimer(parent);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    return timer;
}

// The same, owned by the caller.
inline std::unique_ptr<QTimer> makePreciseTimer() { return std::unique_ptr<QTimer>(makePreciseTimer(nullptr)); }

// Runs `call` once after `delay` on the context's thread, unless the context is gone by then.
template <typename Call>
void runPreciselyAfter(std::chrono::milliseconds delay, const QObject* context, Call&& call) {
    QTimer::singleShot(delay, Qt::PreciseTimer, context, std::forward<Call>(call));
}

}  // namespace glimmet
