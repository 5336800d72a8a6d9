/*
 * Turns a button's pressed and released signals into two animated values, scale and opacity. Each
 * change of a value asks the button to repaint, and its painting picks the values up through
 * `apply`, which must run before anything is drawn.
 */
#include "kit/TactileButtonStyle.h"

#include "kit/Animator.h"

#include <QAbstractButton>
#include <QPainter>

namespace glimmet {

TactileButtonStyle::Look TactileButtonStyle::look(bool pressed, bool reduceMotion) {
    return {pressed && !reduceMotion ? 0.94 : 1.0, pressed ? 0.88 : 1.0};
}

const Animation& TactileButtonStyle::pressAnimation() {
    static const Animation press = Animation::spring(0.2, 0.72);
    return press;
}

TactileButtonStyle::TactileButtonStyle(QAbstractButton* button)
    : QObject(button), m_button(button), m_scale(1, this), m_opacity(1, this) {
    connect(button, &QAbstractButton::pressed, this, [this] { setPressed(true); });
    connect(button, &QAbstractButton::released, this, [this] { setPressed(false); });
    for (AnimatedValue* value : {&m_scale, &m_opacity}) {
        connect(value, &AnimatedValue::valueChanged, this, [this] {
            if (m_button) m_button->update();
        });
    }
}

void TactileButtonStyle::setPressed(bool pressed) {
    // A repeated state must not restart the springs.
    if (pressed == m_pressed) return;
    m_pressed = pressed;
    const Animator* animator = m_scale.animator();
    // Read at each change, so a new reduce motion setting counts from the next press; no animator
    // means full motion.
    const Look target = look(pressed, animator && animator->reduceMotion());
    m_scale.animateTo(target.scale, pressAnimation());
    m_opacity.animateTo(target.opacity, pressAnimation());
    if (m_button) m_button->update();
}

void TactileButtonStyle::apply(QPainter& painter, const QRectF& bounds) const {
    // An underdamped spring overshoots its target, so the opacity is clamped while the scale may
    // briefly pass 1.
    painter.setOpacity(painter.opacity() * std::clamp(m_opacity.value(), 0.0, 1.0));
    const qreal s = m_scale.value();
    if (s == 1) return;
    const QPointF c = bounds.center();
    // Keeps the centre fixed: with the centre at x = 50 and scale 0.94, x = 0 lands on 3.
    painter.translate(c);
    painter.scale(s, s);
    painter.translate(-c);
}

}  // namespace glimmet
