#include "platform/Clock.h"

#include <QElapsedTimer>
#include <QTimer>

#include <cmath>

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

QtClock::QtClock() {
    QElapsedTimer timer;
    timer.start();
    m_origin = timer.msecsSinceReference();
}

double QtClock::now() const {
    QElapsedTimer timer;
    timer.start();
    return static_cast<double>(timer.msecsSinceReference() - m_origin) / 1000.0;
}

Date QtClock::date() const { return Date::now(); }

std::unique_ptr<ScheduledCall> QtClock::after(double seconds, std::function<void()> call) {
    return std::make_unique<TimerCall>(seconds, std::move(call));
}

}  // namespace glimmet
