#pragma once

#include "kit/FrameClock.h"

#include <QElapsedTimer>
#include <QTimer>

namespace glimmet {

// The app's frame clock: a precise 60 Hz timer over the monotonic clock.
class TimerFrameClock : public FrameClock {
    Q_OBJECT
public:
    explicit TimerFrameClock(QObject* parent = nullptr);

    double now() const override;
    void start() override;
    void stop() override;
    bool isRunning() const override;

private:
    QElapsedTimer m_elapsed;
    QTimer m_timer;
};

}  // namespace glimmet
