/*
 * Paints the translucent glass look in two layers, a fill and then a hairline over its edge. The
 * static functions work on any painter, and the widget's paintEvent calls the same ones with its
 * stored tint and shape, where the circle flag takes precedence over a corner radius. Setters that
 * affect the look request a repaint only if the value really changes.
 */
#include "kit/GlassSurface.h"

#include "kit/ContinuousShapes.h"
#include "kit/GlimmetColor.h"

#include <QPainter>

namespace glimmet {

GlassColors glassColors(const std::optional<QColor>& tint) {
    // The factors multiply the tint's own alpha: a tint at 0.5 gives a fill at 0.14 and a hairline
    // at 0.25.
    if (tint) return {withOpacity(*tint, 0.28), withOpacity(*tint, 0.5)};
    return {withOpacity(Qt::white, 0.09), withOpacity(Qt::white, 0.16)};
}

GlassColors blendGlassColors(const GlassColors& a, const GlassColors& b, qreal t) {
    return {blendColors(a.fill, b.fill, t), blendColors(a.hairline, b.hairline, t)};
}

GlassSurface::GlassSurface(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

void GlassSurface::setTint(std::optional<QColor> tint) {
    if (tint == m_tint) return;
    m_tint = tint;
    update();
}

void GlassSurface::setCornerRadius(std::optional<qreal> radius) {
    if (radius == m_cornerRadius) return;
    m_cornerRadius = radius;
    update();
}

void GlassSurface::setCircle(bool circle) {
    if (circle == m_circle) return;
    m_circle = circle;
    update();
}

void GlassSurface::paint(QPainter& painter, const QRectF& rect, const GlassColors& colors,
                         std::optional<qreal> cornerRadius) {
    if (rect.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(surfaceShapePath(rect, cornerRadius), colors.fill);
    painter.restore();
    paintHairline(painter, rect, colors.hairline, cornerRadius);
}

void GlassSurface::paintCircle(QPainter& painter, const QRectF& rect, const GlassColors& colors) {
    // A capsule on a square is a circle, so it is enough to cut the rectangle down to its shorter
    // side: 40 × 30 becomes a 30 × 30 square with 5 left free at either end.
    const qreal side = std::min(rect.width(), rect.height());
    const QRectF square(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    paint(painter, square, colors, std::nullopt);
}

void GlassSurface::paintHairline(QPainter& painter, const QRectF& rect, const QColor& color,
                                 std::optional<qreal> cornerRadius, qreal width) {
    if (rect.isEmpty() || color.alpha() == 0) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, width));
    // A pen covers half its width on each side of the path. Moving the path in by that half, 0.375
    // for the default 0.75, keeps the stroke within the shape.
    painter.drawPath(insetSurfaceShapePath(rect, cornerRadius, width / 2));
    painter.restore();
}

void GlassSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_circle)
        paintCircle(painter, rect(), glassColors(m_tint));
    else
        paint(painter, rect(), glassColors(m_tint), m_cornerRadius);
}

}  // namespace glimmet
