#pragma once

#include "kit/FrameClock.h"

namespace glimmet {

// A frame clock that moves only when told to: tests and offscreen renders step animations frame by frame
// and see the same numbers on every machine.
class SteppedFrameClock : public FrameClock {
    Q_OBJECT
public:
    using FrameClock::FrameClock;

    double now() const override { return m_now; }
    void start() override { m_running = true; }
    void stop() override { m_running = false; }
    bool isRunning() const override { return m_running; }

    // Moves the time on by `seconds` and beats one frame if running.
    void advance(double seconds);
    // Beats frames of `frameSeconds` until `seconds` have passed or the clock stops running.
    void run(double seconds, double frameSeconds = 1.0 / 60.0);

private:
    double m_now = 0;
    bool m_running = false;
};

}  // namespace glimmet
