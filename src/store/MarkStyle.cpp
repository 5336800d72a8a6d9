/*
 * Draws ink marks by mapping normalised points onto an area and stroking the resulting path with
 * three pens. paint reduces a mark to the points visible at a time and picks a circle or a curve,
 * and stroke makes the passes. reach works out bounds from the same widths and radius, so a change
 * to how the other two draw has to be matched there.
 */
#include "store/MarkStyle.h"

#include "store/InkPath.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

namespace glimmet {

namespace {

QPen markPen(const QColor& color, double width) {
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

}  // namespace

QColor MarkStyle::haloColor() { return QColor::fromRgbF(1, 1, 1, 0.95f); }

QColor MarkStyle::outlineColor() { return QColor::fromRgbF(0.07f, 0.07f, 0.07f, 1); }

QColor MarkStyle::coreColor() { return QColor::fromRgbF(1, 0.48f, 0.07f, 1); }

// m_lineScale reads m_scale, which works because m_scale is declared first. An area of 1200 x 900
// gives 2 and 2, one of 300 x 200 gives 0.5 and 1.
MarkStyle::MarkStyle(const QRectF& area)
    : m_area(area),
      m_scale(std::max(area.width(), area.height()) / kReferenceSide),
      m_lineScale(std::max(m_scale, 1.0)) {}

QPointF MarkStyle::place(QPointF normalised) const {
    return {m_area.x() + normalised.x() * m_area.width(), m_area.y() + normalised.y() * m_area.height()};
}

QList<QPointF> MarkStyle::place(const QList<QPointF>& normalised) const {
    QList<QPointF> placed;
    placed.reserve(normalised.size());
    for (const QPointF& p : normalised) placed.append(place(p));
    return placed;
}

QPainterPath MarkStyle::circle(QPointF centre, double radius) {
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

QRectF MarkStyle::reach(const QList<QPointF>& placed) const {
    if (placed.isEmpty()) return {};
    const double halo = kHaloWidth * m_lineScale / 2;
    if (placed.size() == 1) {
        const double r = kTapRadius * m_scale + halo;
        return QRectF(placed.first() - QPointF(r, r), QSizeF(2 * r, 2 * r));
    }
    // inkPath's curves stay inside the hull of their points.
    double left = placed.first().x(), right = left, top = placed.first().y(), bottom = top;
    for (const QPointF& p : placed) {
        left = std::min(left, p.x()), right = std::max(right, p.x());
        top = std::min(top, p.y()), bottom = std::max(bottom, p.y());
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom)).adjusted(-halo, -halo, halo, halo);
}

void MarkStyle::stroke(QPainter& painter, const QPainterPath& path) const {
    // At line scale 1 the outline leaves 0.7 of halo showing on each side and the core 0.85 of
    // outline, so the widest pen has to go first.
    const QPen pens[] = {markPen(haloColor(), kHaloWidth * m_lineScale),
                         markPen(outlineColor(), kOutlineWidth * m_lineScale),
                         markPen(coreColor(), kCoreWidth * m_lineScale)};
    // A stroke whose points all coincide is a lone move, which a path stroke leaves out; its round caps
    // still make a dot.
    if (path.elementCount() == 1) {
        // drawPoint uses the painter's own pen, unlike strokePath, so the pen is put back
        // afterwards.
        painter.save();
        for (const QPen& pen : pens) {
            painter.setPen(pen);
            painter.drawPoint(QPointF(path.elementAt(0)));
        }
        painter.restore();
        return;
    }
    for (const QPen& pen : pens) painter.strokePath(path, pen);
}

void MarkStyle::paint(QPainter& painter, const QList<ClipTimeline::Mark>& marks, double time) const {
    if (marks.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double radius = kTapRadius * m_scale;
    for (const ClipTimeline::Mark& mark : marks) {
        const QList<QPointF> points = place(mark.visiblePoints(time));
        if (points.isEmpty()) continue;
        stroke(painter, points.size() == 1 ? circle(points.first(), radius) : inkPath(points));
    }
    painter.restore();
}

}  // namespace glimmet
