#include "editing/PanelFrame.h"

#include "kit/ContinuousShapes.h"

#include <QPainter>
#include <QPainterPath>
#include <QPaintDevice>

#include <algorithm>
#include <functional>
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

namespace {

// The whole pixels inside `rect`.
QRect inside(const QRectF& rect) {
    const int left = int(std::ceil(rect.left())), top = int(std::ceil(rect.top()));
    const int right = int(std::floor(rect.right())), bottom = int(std::floor(rect.bottom()));
    return right > left && bottom > top ? QRect(left, top, right - left, bottom - top) : QRect();
}

// The part of an opaque rounded panel that anything under or at its edge cannot show through: all of
// it but its corners and a margin along its sides.
QRegion coveredInside(const QRectF& panel, qreal margin) {
    const qreal corner = PanelFrame::kRadius;
    return QRegion(inside(panel.adjusted(corner, margin, -corner, -margin))) +
           QRegion(inside(panel.adjusted(margin, corner, -margin, -corner)));
}

}  // namespace

void PanelChrome::draw(QPainter& painter, const Layer& layer, const QRegion& needed) {
    // A rectangle at a time and, on whole pixels, unfiltered: Qt copies such a picture straight, where under
    // a clip of many rectangles or with smoothing on it blends span by span and hands every batch of rows
    // to its thread pool, waiting for it, which costs more than the few pixels drawn.
    const bool whole = std::floor(layer.ratio) == layer.ratio;
    if (whole) {
        // Each piece's own pixels of the layer, copied without a clip to set and take down.
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        for (const QRect& part : needed) {
            const QRect piece = part & layer.bounds;
            if (piece.isEmpty()) continue;
            const QRectF from(QPointF(piece.topLeft() - layer.bounds.topLeft()) * layer.ratio,
                              QSizeF(piece.size()) * layer.ratio);
            painter.drawPixmap(QRectF(piece), layer.pixmap, from);
        }
        painter.restore();
        return;
    }
    for (const QRect& part : needed) {
        painter.save();
        painter.setClipRect(part, Qt::IntersectClip);
        painter.drawPixmap(layer.bounds.topLeft(), layer.pixmap);
        painter.restore();
    }
}

bool PanelChrome::Layer::fits(const QRectF& at, qreal density, QRgb colour, qreal stroke) const {
    return !pixmap.isNull() && panel == at && ratio == density && color == colour && width == stroke;
}

void PanelChrome::Layer::make(const QRect& area, const QRectF& at, qreal density, QRgb colour, qreal stroke,
                              const std::function<void(QPainter&)>& paint) {
    bounds = area;
    panel = at;
    ratio = density;
    color = colour;
    width = stroke;
    pixmap = QPixmap((QSizeF(bounds.size()) * ratio).toSize());
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter layer(&pixmap);
    layer.setRenderHint(QPainter::Antialiasing);
    layer.translate(-bounds.topLeft());
    paint(layer);
}

QRegion PanelFrame::interior(const QRectF& panel) {
    const qreal bend = continuousCornerExtent(kRadius);
    return QRegion(inside(panel.adjusted(0, bend, 0, -bend))) + QRegion(inside(panel.adjusted(bend, 0, -bend, 0)));
}

void PanelFrame::drawClipped(QPainter& painter, const QRectF& panel, const QPainterPath& shape, const QImage& picture,
                             const QPointF& at, const QRegion& region) {
    const qreal ratio = painter.device()->devicePixelRatioF();
    const QRectF target(at, QSizeF(picture.size()) / ratio);
    const QRegion whole = interior(panel);
    for (const QRect& part : whole& region) {
        painter.save();
        painter.setClipRect(part, Qt::IntersectClip);
        painter.drawImage(target, picture);
        painter.restore();
    }
    // The edge piece by piece under the shape's clip alone: intersecting that clip with the edge's
    // rectangles costs more than drawing them.
    const QRegion edge = (QRegion(panel.toAlignedRect()) - whole) & region;
    if (edge.isEmpty()) return;
    painter.save();
    painter.setClipPath(shape, Qt::IntersectClip);
    for (const QRect& part : edge) {
        const QRectF piece = QRectF(part) & target;
        if (piece.isEmpty()) continue;
        const QPointF from = (piece.topLeft() - at) * ratio;
        painter.drawImage(piece, picture, QRectF(from, piece.size() * ratio));
    }
    painter.restore();
}

void PanelChrome::paintShadow(QPainter& painter, const QRectF& panel, const QRegion& region, bool opaque) {
    const qreal ratio = painter.device()->devicePixelRatioF();
    if (!m_shadow.fits(panel, ratio, 0, 0)) {
        // The rings reach half the shadow's radius beyond the panel, moved down by its offset.
        const qreal reach = kShadowRadius / 2 + 1;
        const QRect bounds = panel.translated(0, PanelFrame::kShadowY)
                                 .adjusted(-reach, -reach, reach, reach)
                                 .united(panel)
                                 .toAlignedRect();
        m_shadow.make(bounds, panel, ratio, 0, 0, [&](QPainter& layer) { PanelFrame::paintShadow(layer, panel); });
    }
    QRegion needed = region.intersected(m_shadow.bounds);
    if (opaque) needed -= coveredInside(panel, 1);
    draw(painter, m_shadow, needed);
}

void PanelChrome::paintBorder(QPainter& painter, const QRectF& panel, const QRegion& region, const QColor& color,
                              qreal width) {
    const qreal ratio = painter.device()->devicePixelRatioF();
    if (!m_border.fits(panel, ratio, color.rgba(), width))
        m_border.make(panel.toAlignedRect(), panel, ratio, color.rgba(), width,
                      [&](QPainter& layer) { PanelFrame::paintBorder(layer, panel, color, width); });
    // The stroke lies within its width (and a pixel of smoothing) of the edge.
    draw(painter, m_border, region.intersected(m_border.bounds) - coveredInside(panel, width + 1));
}

void PanelFrame::paintBorder(QPainter& painter, const QRectF& rect, const QColor& color, qreal width) {
    painter.save();
    painter.setPen(QPen(color, width));
    painter.setBrush(Qt::NoBrush);
    const qreal half = width / 2;
    painter.drawPath(continuousRoundedRectPath(rect.adjusted(half, half, -half, -half), kRadius - half));
    painter.restore();
}

const QPainterPath& RoundedShape::rounded(const QRectF& rect, qreal radius) {
    if (!m_made || rect != m_rect || radius != m_radius) {
        m_path = continuousRoundedRectPath(rect, radius);
        m_rect = rect;
        m_radius = radius;
        m_made = true;
    }
    return m_path;
}

// A capsule's radius is never negative: -1 keys it apart from the rounded shapes.
const QPainterPath& RoundedShape::capsule(const QRectF& rect) {
    if (!m_made || rect != m_rect || m_radius != -1) {
        m_path = capsulePath(rect);
        m_rect = rect;
        m_radius = -1;
        m_made = true;
    }
    return m_path;
}

}  // namespace glimmet
