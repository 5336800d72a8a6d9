#include "platform/Clock.h"

#include <QTimer>

#include <cmath>
#include <ctime>

namespace glimmet {

namespace {

// The single-shot timer owns its own copy of the call, so the call may destroy this handle; the
// context object dying with the handle cancels a timer that has not fired.
class TimerCall final : public ScheduledCall {
public:
    TimerCall(double seconds, std::function<void()> call) {
        const int ms = static_cast<int>(std::max(0.0, std::ceil(seconds * 1000.0)));
        QTimer::singleShot(ms, Qt::PreciseTimer, &m_context, [call = std::move(call)] {
            if (call) call();
        });
    }

private:
    QObject m_context;
};

}  // namespace

QtClock::QtClock() = default;

// The continuous clock: keeps counting while the machine sleeps, like the device sources' instants.
double QtClock::now() const {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

Date QtClock::date() const { return Date::now(); }

std::unique_ptr<ScheduledCall> QtClock::after(double seconds, std::function<void()> call) {
    return std::make_unique<TimerCall>(seconds, std::move(call));
}

}  // namespace glimmet
