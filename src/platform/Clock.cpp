#include "platform/Clock.h"

#include "platform/ContinuousClock.h"

#include "platform/PreciseTimer.h"

#include <cmath>

namespace glimmet {

namespace {

// The single-shot timer owns its own copy of the call, so the call may destroy this handle; the
// context object dying with the handle cancels a timer that has not fired.
class TimerCall final : public ScheduledCall {
public:
    TimerCall(double seconds, std::function<void()> call) {
        const auto ms = std::chrono::milliseconds(static_cast<qint64>(std::max(0.0, std::ceil(seconds * 1000.0))));
        runPreciselyAfter(ms, &m_context, [call = std::move(call)] {
            if (call) call();
        });
    }

private:
    QObject m_context;
};

}  // namespace

QtClock::QtClock() = default;

// The continuous clock: keeps counting while the machine sleeps, like the device sources' instants.
double QtClock::now() const { return continuousSeconds(); }

Date QtClock::date() const { return Date::now(); }

std::unique_ptr<ScheduledCall> QtClock::after(double seconds, std::function<void()> call) {
    return std::make_unique<TimerCall>(seconds, std::move(call));
}

}  // namespace glimmet
