/*
 * Emits `frame` from a repeating 16 ms timer, while `now` reads a separate elapsed timer that
 * starts at construction and keeps counting through `stop`.
 */
#include "kit/TimerFrameClock.h"

namespace glimmet {

TimerFrameClock::TimerFrameClock(QObject* parent) : FrameClock(parent) {
    m_elapsed.start();
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, &FrameClock::frame);
}

double TimerFrameClock::now() const { return double(m_elapsed.nsecsElapsed()) / 1e9; }

void TimerFrameClock::start() {
    // Starting an active QTimer restarts its interval, which would delay the next frame.
    if (!m_timer.isActive()) m_timer.start();
}

void TimerFrameClock::stop() { m_timer.stop(); }

bool TimerFrameClock::isRunning() const { return m_timer.isActive(); }

}  // namespace glimmet
