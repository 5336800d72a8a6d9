#pragma once

#include "platform/Date.h"

#include <QObject>

#include <functional>
#include <memory>

namespace glimmet {

// A call scheduled on the main thread; destroying the handle cancels it.
class ScheduledCall {
public:
    virtual ~ScheduledCall() = default;
};

// The clocks and timers of the main thread. `now` is the continuous clock in seconds (counting across
// system sleep, CLOCK_BOOTTIME); `date` is the wall clock for what gets stamped into files.
class Clock {
public:
    virtual ~Clock() = default;

    virtual double now() const = 0;
    virtual Date date() const = 0;
    // Runs `call` on the main thread after `seconds` unless the handle is destroyed first.
    virtual std::unique_ptr<ScheduledCall> after(double seconds, std::function<void()> call) = 0;
};

// The real clocks: CLOCK_BOOTTIME and precise single-shot QTimers.
class QtClock final : public Clock {
public:
    QtClock();
    double now() const override;
    Date date() const override;
    std::unique_ptr<ScheduledCall> after(double seconds, std::function<void()> call) override;
};

}  // namespace glimmet
