#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPixmap>
#include <QRectF>
#include <QRegion>
#include <QSize>

#include <functional>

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
    // The whole pixels of a panel at `panel` that its rounded shape covers entirely.
    static QRegion interior(const QRectF& panel);
    // `picture`, made at the painter's pixels, drawn with its corner at `at` clipped to the panel's rounded
    // shape `shape`, with the same pixels as under that clip alone: inside the interior a rectangle at a
    // time, which Qt copies straight, and only the parts at the edge through the shape's clip. Only within
    // `region`, the part being painted: each rectangle of it on its own, as Qt copies only under a clip
    // of one rectangle.
    static void drawClipped(QPainter& painter, const QRectF& panel, const QPainterPath& shape, const QImage& picture,
                            const QPointF& at, const QRegion& region);
    static void paintShadow(QPainter& painter, const QRectF& rect);
    static void paintBorder(QPainter& painter, const QRectF& rect, const QColor& color, qreal width);
};

// A panel's shadow and border drawn once for its place, density and border, then copied only where a
// repaint needs them: a picture that changes 30 times a second inside an opaque panel then needs them
// only at its four corners and along its edge, not blurred and stroked over its whole area each time.
class PanelChrome {
public:
    // The shadow under `panel` within `region`; an opaque panel hides it inside, away from the corners.
    void paintShadow(QPainter& painter, const QRectF& panel, const QRegion& region, bool opaque);
    // The border over `panel` within `region`.
    void paintBorder(QPainter& painter, const QRectF& panel, const QRegion& region, const QColor& color, qreal width);

private:
    struct Layer {
        QPixmap pixmap;
        QRect bounds;
        QRectF panel;
        qreal ratio = 0;
        QRgb color = 0;
        qreal width = 0;

        bool fits(const QRectF& at, qreal density, QRgb colour, qreal stroke) const;
        // Draws the layer afresh over `area`, for a panel at `at`.
        void make(const QRect& area, const QRectF& at, qreal density, QRgb colour, qreal stroke,
                  const std::function<void(QPainter&)>& paint);
    };
    static void draw(QPainter& painter, const Layer& layer, const QRegion& needed);

    Layer m_shadow;
    Layer m_border;
};

// A rounded shape kept for the rectangle it was last made for: views that repaint with every picture
// under or over them would otherwise build the same curves each time.
class RoundedShape {
public:
    // The continuous rounded rectangle of `radius` over `rect`.
    const QPainterPath& rounded(const QRectF& rect, qreal radius);
    // The capsule over `rect`.
    const QPainterPath& capsule(const QRectF& rect);

private:
    QRectF m_rect;
    qreal m_radius = 0;
    bool m_made = false;
    QPainterPath m_path;
};

}  // namespace glimmet
