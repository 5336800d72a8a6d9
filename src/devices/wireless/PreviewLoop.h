#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace glimmet {

// Runs a step at once and then at a fixed interval until the step says to stop or the loop is cancelled.
// Deleting the loop cancels it.
class PreviewLoop : public QObject {
    Q_OBJECT

public:
    // The step returns false to end the loop.
    PreviewLoop(std::function<bool()> step, std::chrono::milliseconds interval, QObject* parent = nullptr);

    void begin();
    void cancel();
    bool running() const { return m_timer.isActive(); }

signals:
    void finished();

private:
    void tick();

    std::function<bool()> m_step;
    QTimer m_timer;
};

}  // namespace glimmet
