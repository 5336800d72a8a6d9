/*
 * Treats the timer's active state as the loop's running flag, so cancel() emits finished() once
 * per run.
 */
#include "devices/wireless/PreviewLoop.h"

namespace glimmet {

PreviewLoop::PreviewLoop(std::function<bool()> step, std::chrono::milliseconds interval, QObject* parent)
    : QObject(parent), m_step(std::move(step)) {
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(interval);
    connect(&m_timer, &QTimer::timeout, this, &PreviewLoop::tick);
}

void PreviewLoop::begin() {
    // Started before tick() so that a first step returning false still emits finished().
    m_timer.start();
    tick();
}

void PreviewLoop::cancel() {
    if (!m_timer.isActive()) return;
    m_timer.stop();
    emit finished();
}

void PreviewLoop::tick() {
    if (!m_step()) cancel();
}

}  // namespace glimmet
