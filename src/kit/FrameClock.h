#pragma once

#include <QObject>

namespace glimmet {

// A monotonic clock in seconds that can also beat once per display frame. It beats only while running,
// so an idle kit costs no wake-ups.
class FrameClock : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual double now() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

signals:
    void frame();
};

}  // namespace glimmet
