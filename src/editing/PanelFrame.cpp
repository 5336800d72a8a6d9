#include "editing/PanelFrame.h"

#include "kit/ContinuousShapes.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace glimmet {

namespace {
constexpr qreal kShadowRadius = 12;
}

QRectF PanelFrame::aspectFit(const QRectF& room, QSizeF aspect) {
    if (!(aspect.width() > 0) || !(aspect.height() > 0) || room.isEmpty()) return room;
    const qreal scale = std::min(room.width() / aspect.width(), room.height() / aspect.height());
    const QSizeF fitted(aspect.width() * scale, aspect.height() * scale);
    return QRectF(room.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
}

// Stacked rings of falling opacity approximate the blur.
void PanelFrame::paintShadow(QPainter& painter, const QRectF& rect) {
    painter.save();
    painter.setPen(Qt::NoPen);
    const int steps = 6;
    for (int i = steps; i >= 1; --i) {
        const qreal spread = kShadowRadius * i / steps;
        painter.setBrush(QColor(0, 0, 0, int(255 * 0.32 / steps)));
        painter.drawPath(continuousRoundedRectPath(
            rect.translated(0, kShadowY).adjusted(-spread / 2, -spread / 2, spread / 2, spread / 2),
            kRadius + spread / 2));
    }
    painter.restore();
}

void PanelFrame::paintBorder(QPainter& painter, const QRectF& rect, const QColor& color, qreal width) {
    painter.save();
    painter.setPen(QPen(color, width));
    painter.setBrush(Qt::NoBrush);
    const qreal half = width / 2;
    painter.drawPath(continuousRoundedRectPath(rect.adjusted(half, half, -half, -half), kRadius - half));
    painter.restore();
}

}  // namespace glimmet
