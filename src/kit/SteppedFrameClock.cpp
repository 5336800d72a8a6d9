/*
 * Keeps time as a plain number that callers push forward, emitting `frame` after each step while
 * running.
 */
#include "kit/SteppedFrameClock.h"

namespace glimmet {

void SteppedFrameClock::advance(double seconds) {
    m_now += seconds;
    if (m_running) emit frame();
}

void SteppedFrameClock::run(double seconds, double frameSeconds) {
    double left = seconds;
    // The tolerance keeps rounding residue from beating an extra, tiny frame.
    while (left > 1e-12 && m_running) {
        const double step = left < frameSeconds ? left : frameSeconds;
        advance(step);
        left -= step;
    }
    // If a frame handler stops the clock midway, the remaining time still passes, without frames.
    if (left > 1e-12) m_now += left;
}

}  // namespace glimmet
