#pragma once

#include "platform/Clock.h"

#include <functional>
#include <memory>

namespace glimmet {

// The automatic cleanup loop: one run as soon as the main thread is free, then one every six hours on
// the clock. A later run that falls due while `mayRun` says no is skipped, not postponed; the first run
// always happens. The next wait starts once a run has finished. Destroying the schedule ends the loop,
// so it can stand where a cancellable task handle is kept.
class CleanupSchedule final : public ScheduledCall {
public:
    static constexpr double kPeriodSeconds = 21600;
    // Timers stand still while the machine sleeps; the clock does not. Looking at the clock this often
    // makes a run that fell due during a sleep happen soon after waking.
    static constexpr double kCheckSeconds = 60;

    // The job gets a call to make when its run has finished.
    using Job = std::function<void(std::function<void()> finished)>;

    CleanupSchedule(Clock& clock, std::function<bool()> mayRun, Job job);
    ~CleanupSchedule() override;

    void start();

private:
    void run(bool first);
    void wait();
    void check();

    Clock& m_clock;
    std::function<bool()> m_mayRun;
    Job m_job;
    std::unique_ptr<ScheduledCall> m_next;
    double m_due = 0;
    // Lets a run that finishes after the loop ended or restarted tell that it is stale.
    std::shared_ptr<int> m_generation = std::make_shared<int>(0);
};

}  // namespace glimmet
