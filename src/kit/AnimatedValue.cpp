/*
 * Moves a number towards a target in steps driven by an animator's frames. `animateTo` records the
 * start and registers with the animator, which then calls `step` until it returns false. Curves
 * are computed from the time since the start, while springs are integrated from the previous frame
 * and carry a velocity. Both end in `finish`, which lands exactly on the target.
 */
#include "kit/AnimatedValue.h"

#include "kit/Animator.h"

#include <algorithm>
#include <cmath>

namespace glimmet {

namespace {
// Spring integration step: small enough to stay stable for the stiffest springs of the kit.
constexpr double kMaxSubstep = 1.0 / 240.0;
// A frame that comes much later than expected (a stalled loop, a stepped clock) is not integrated as one leap.
constexpr double kMaxFrame = 0.25;
}  // namespace

AnimatedValue::AnimatedValue(double initial, QObject* parent, Animator* animator)
    : QObject(parent), m_animator(animator ? animator : Animator::shared()), m_value(initial), m_target(initial) {}

Animator* AnimatedValue::animator() const { return m_animator; }

// Stops without emitting `settled`, and emits `valueChanged` only if the number differs. The
// animator drops the value at its next frame, when `step` finds it not moving.
void AnimatedValue::set(double value) {
    const bool changed = value != m_value;
    m_animation = Animation::none();
    m_target = value;
    m_value = value;
    m_velocity = 0;
    m_moving = false;
    if (changed) emit valueChanged(m_value);
}

void AnimatedValue::animateTo(double target, const Animation& animation) {
    // Also jumps when the animator has been destroyed, since nothing would step the value, and for
    // a curve of no length, which `step` would divide by.
    if (!m_animator || m_animator->reduceMotion() || animation.isImmediate() ||
        (animation.isCurve() && animation.duration <= 0)) {
        set(target);
        return;
    }
    // Repeating the request under way must not restart it; a curve asked for again on each repaint
    // would otherwise keep beginning anew.
    if (target == m_target && m_moving && animation == m_animation) return;
    if (target == m_value && !m_moving) {
        m_target = target;
        return;
    }
    const double now = m_animator->now();
    // Curves do not use velocity, so it is cleared lest a later spring start with a stale one.
    if (animation.kind != Animation::Kind::spring) m_velocity = 0;
    m_animation = animation;
    m_from = m_value;
    m_target = target;
    m_startTime = now;
    m_lastTime = now;
    // A retarget to about where a moving value already is keeps the tolerance of the journey it was on.
    m_autoDistance = std::max({std::abs(target - m_value) * 1e-3, m_moving ? m_autoDistance : 0.0, 1e-6});
    m_moving = true;
    m_animator->schedule(this);
}

void AnimatedValue::setSettleThresholds(double distance, double speed) {
    // A negative threshold selects the automatic one in `step`.
    m_settleDistance = distance;
    m_settleSpeed = speed;
}

bool AnimatedValue::step(double now) {
    if (!m_moving) return false;
    if (m_animation.isCurve()) {
        // Measured from the start, so late or skipped frames do not lengthen a curve: 0.06 s into
        // 0.12 s is 0.5 however many frames came before.
        const double fraction = (now - m_startTime) / m_animation.duration;
        if (fraction >= 1) {
            finish();
            return false;
        }
        const double progress =
            m_animation.kind == Animation::Kind::easeOut ? easeOutProgress(fraction) : easeInOutProgress(fraction);
        m_value = m_from + (m_target - m_from) * progress;
        emit valueChanged(m_value);
        return true;
    }

    double dt = std::min(now - m_lastTime, kMaxFrame);
    m_lastTime = now;
    // No time has passed or the clock went back. The value stays scheduled, and the next frame is
    // measured from the time just stored.
    if (dt <= 0) return true;
    // A frame of 1/60 s gives 4 substeps of 1/240 s; the small subtraction keeps a rounding error
    // from making it 5.
    const int steps = std::max(1, int(std::ceil(dt / kMaxSubstep - 1e-9)));
    const double h = dt / steps;
    const double k = m_animation.stiffness, c = m_animation.damping, m = std::max(m_animation.mass, 1e-6);
    for (int i = 0; i < steps; ++i) {
        // The velocity is updated first and then moves the value. Using the old velocity instead
        // would add energy and could make stiff springs grow.
        m_velocity += ((m_target - m_value) * k - c * m_velocity) / m * h;
        m_value += m_velocity * h;
    }
    const double distance = m_settleDistance >= 0 ? m_settleDistance : m_autoDistance;
    const double speed = m_settleSpeed >= 0 ? m_settleSpeed : m_autoDistance * 10;
    // Both must be small: a spring crossing its target is near it but fast, and at the far end of
    // a swing it is slow but away from it. By default a journey from 0 to 100 settles within 0.1
    // at under 1 per second.
    if (std::abs(m_velocity) < speed && std::abs(m_target - m_value) < distance) {
        finish();
        return false;
    }
    emit valueChanged(m_value);
    return true;
}

void AnimatedValue::finish() {
    m_value = m_target;
    m_velocity = 0;
    m_moving = false;
    emit valueChanged(m_value);
    emit settled();
}

}  // namespace glimmet
