/*
 * Repeats a job in a loop: start leads to run, the job's finished call to wait, and wait to check,
 * which sets short timers until the due time and then runs again.
 */
#include "studio/CleanupSchedule.h"

#include <algorithm>

namespace glimmet {

CleanupSchedule::CleanupSchedule(Clock& clock, std::function<bool()> mayRun, Job job)
    : m_clock(clock), m_mayRun(std::move(mayRun)), m_job(std::move(job)) {}

CleanupSchedule::~CleanupSchedule() {
    ++*m_generation;
    m_next.reset();
}

void CleanupSchedule::start() {
    ++*m_generation;
    m_next = m_clock.after(0, [this] { run(true); });
}

void CleanupSchedule::run(bool first) {
    m_next.reset();
    if (!first && m_mayRun && !m_mayRun()) return wait();
    // The weak pointer catches a schedule already destroyed, the copied number one that was
    // restarted; both are tested before this is used.
    std::weak_ptr<int> generation = m_generation;
    const int current = *m_generation;
    m_job([this, generation, current] {
        const auto alive = generation.lock();
        if (!alive || *alive != current) return;
        wait();
    });
}

void CleanupSchedule::wait() {
    m_due = m_clock.now() + kPeriodSeconds;
    check();
}

void CleanupSchedule::check() {
    const double left = m_due - m_clock.now();
    if (left <= 0) return run(false);
    // With 90 seconds left, it looks again after 60 and then after 30.
    m_next = m_clock.after(std::min(left, kCheckSeconds), [this] { check(); });
}

}  // namespace glimmet
