#include "kit/TransitionEffect.h"

#include <QPainter>
#include <QWidget>

namespace glimmet {

void TransitionEffect::setFrame(const TransitionFrame& frame) {
    if (frame.transform == m_frame.transform && frame.opacity == m_frame.opacity) return;
    const bool moved = frame.transform != m_frame.transform;
    m_frame = frame;
    if (moved) updateBoundingRect();
    update();
}

QRectF TransitionEffect::boundingRectFor(const QRectF& rect) const {
    // Qt asks with the widget's rect in its parent's coordinates as well as in its own; the transform is in its
    // own, so it is applied to the rect at the origin and the result moved back.
    const QRectF own(QPointF(0, 0), rect.size());
    return rect.united(m_frame.transform.mapRect(own).translated(rect.topLeft()));
}

void TransitionEffect::draw(QPainter* painter) {
    if (m_frame.opacity <= 0) return;
    // In the widget's own coordinates: a picture taken in device coordinates lands off place when the
    // widget is rendered into an image at an offset.
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull()) return;
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setOpacity(painter->opacity() * m_frame.opacity);
    painter->setTransform(m_frame.transform, true);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

void TransitionEffect::apply(QWidget* widget, const TransitionFrame& frame) {
    const bool plain = frame.opacity >= 1 && frame.transform.isIdentity();
    auto* effect = qobject_cast<TransitionEffect*>(widget->graphicsEffect());
    if (plain) {
        if (effect) widget->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new TransitionEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setFrame(frame);
}

}  // namespace glimmet
