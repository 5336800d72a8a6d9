#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

// Sleeps in the event loop until something happens, and at least every 2 ms, so a condition set by
// another thread without an event is still seen soon; a busy loop here would take a core from the
// work the test waits for.
inline void waitForEvents() {
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.start(2);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Runs the event loop until the condition holds or the time is up; returns the condition.
// The default is generous: only a wait that fails runs to the end, and a sanitized build on a busy
// machine can take many times longer than an idle one.
inline bool waitUntil(const std::function<bool()>& condition, int milliseconds = 30000) {
    QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        waitForEvents();
    }
    return true;
}

// For waits on a daemon (mDNS, a TLS peer behind it, the keyring): the time a loaded machine may need,
// where a sanitized build beside a parallel build runs many times slower than an idle one.
inline constexpr int kDaemonWait = 90000;

// Runs the event loop for the given time.
inline void spinFor(int milliseconds) {
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) waitForEvents();
}
