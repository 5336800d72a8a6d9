#pragma once

#include "kit/Animator.h"
#include "kit/SteppedFrameClock.h"

namespace glimmet::test {

// Installs a shared animator on a clock the test steps by hand, and puts the previous one back at the end.
// Controls made while it lives animate on it.
class SteppedAnimator {
public:
    explicit SteppedAnimator(bool reduceMotion = false)
        : m_clock(new SteppedFrameClock),
          m_animator(m_clock, reduceMotion),
          m_previous(Animator::setShared(&m_animator)) {}
    ~SteppedAnimator() { Animator::setShared(m_previous); }
    SteppedAnimator(const SteppedAnimator&) = delete;
    SteppedAnimator& operator=(const SteppedAnimator&) = delete;

    Animator* animator() { return &m_animator; }
    SteppedFrameClock* clock() { return m_clock; }
    // Beats 60 Hz frames for `seconds` (fewer when everything settles sooner).
    void run(double seconds) { m_clock->run(seconds); }

private:
    SteppedFrameClock* m_clock;
    Animator m_animator;
    Animator* m_previous;
};

}  // namespace glimmet::test
