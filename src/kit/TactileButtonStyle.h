#pragma once

#include "kit/AnimatedValue.h"

#include <QPointer>

class QAbstractButton;
class QPainter;

namespace glimmet {

// The pressed look of every kit button: scaled to 0.94 about its centre and at opacity 0.88 while held,
// springing back (response 0.2 s, damping fraction 0.72). Under reduce motion it only dims, at once.
// The button paints itself through `apply`.
class TactileButtonStyle : public QObject {
    Q_OBJECT
public:
    struct Look {
        qreal scale;
        qreal opacity;
        bool operator==(const Look&) const = default;
    };
    static Look look(bool pressed, bool reduceMotion);
    static const Animation& pressAnimation();

    // Follows `button`'s pressed state and repaints it as the look moves.
    explicit TactileButtonStyle(QAbstractButton* button);

    qreal scale() const { return m_scale.value(); }
    qreal opacity() const { return m_opacity.value(); }
    void setPressed(bool pressed);

    // Multiplies the painter's opacity and scales it about the centre of `bounds`.
    void apply(QPainter& painter, const QRectF& bounds) const;

private:
    QPointer<QAbstractButton> m_button;
    AnimatedValue m_scale;
    AnimatedValue m_opacity;
    bool m_pressed = false;
};

}  // namespace glimmet
