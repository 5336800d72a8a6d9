#pragma once

#include "kit/Animation.h"

#include <QObject>
#include <QPointer>

namespace glimmet {

class Animator;

// One number that moves to its target along an `Animation`, stepped by an `Animator`. Springs keep their
// velocity when the target changes mid-flight; an ease-out restarts from where the value is.
class AnimatedValue : public QObject {
    Q_OBJECT
public:
    explicit AnimatedValue(double initial = 0, QObject* parent = nullptr, Animator* animator = nullptr);

    double value() const { return m_value; }
    double target() const { return m_target; }
    double velocity() const { return m_velocity; }
    bool isMoving() const { return m_moving; }
    Animator* animator() const;

    // Immediate under reduce motion or with `Animation::none()`.
    void animateTo(double target, const Animation& animation);
    // Jumps to `value` and stops.
    void set(double value);

    // A spring counts as settled (and snaps to its target) within these distances; by default a thousandth
    // of the distance it set out to travel, and ten times that per second.
    void setSettleThresholds(double distance, double speed);

signals:
    void valueChanged(double value);
    // The value reached its target after moving.
    void settled();

private:
    friend class Animator;
    // Advances to `now`; returns whether the value still moves.
    bool step(double now);
    void finish();

    QPointer<Animator> m_animator;
    Animation m_animation;
    double m_value;
    double m_target;
    double m_velocity = 0;
    double m_from = 0;
    double m_startTime = 0;
    double m_lastTime = 0;
    double m_settleDistance = -1;
    double m_settleSpeed = -1;
    double m_autoDistance = 1e-3;
    bool m_moving = false;
};

}  // namespace glimmet
