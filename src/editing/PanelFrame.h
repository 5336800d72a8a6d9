#pragma once

#include <QColor>
#include <QRectF>
#include <QSize>

class QPainter;

namespace glimmet {

// The framing the live picture and the review panel share: a rounded panel of radius 18 with a soft
// shadow (black 0.32, radius 12, 5 points down) and a border drawn inside its edge.
struct PanelFrame {
    PanelFrame() = delete;

    static constexpr qreal kRadius = 18;
    static constexpr qreal kShadowY = 5;

    // The largest rectangle of `aspect` centred in `room`; `room` itself without a usable aspect.
    static QRectF aspectFit(const QRectF& room, QSizeF aspect);
    static void paintShadow(QPainter& painter, const QRectF& rect);
    static void paintBorder(QPainter& painter, const QRectF& rect, const QColor& color, qreal width);
};

}  // namespace glimmet
