/*
 * Builds closed outlines in the coordinates of the given rectangle. The two surface functions pick
 * a basic builder by whether a radius is given: none leads to a capsule, a number to continuous
 * corners. Those corners come from one table, scaled by the radius and turned for each corner. An
 * empty rectangle gives an empty path.
 */
#include "kit/ContinuousShapes.h"

#include <algorithm>
#include <array>

namespace glimmet {

namespace {

// One corner of a continuous rounded rectangle, in units of the radius measured from the corner along its two
// edges: the start of the curve, then three cubic segments (two control points and an end point each).
constexpr double kCornerStart = 1.52866483;
// The table is symmetric: read backwards with the two coordinates swapped it gives the same curve,
// so a corner takes equal room on both of its edges.
constexpr std::array<std::array<double, 2>, 9> kCorner{{{1.08849323, 0},
                                                        {0.86840689, 0},
                                                        {0.63149399, 0.07491100},
                                                        {0.37282392, 0.16905899},
                                                        {0.16905899, 0.37282392},
                                                        {0.07491100, 0.63149399},
                                                        {0, 0.86840689},
                                                        {0, 1.08849323},
                                                        {0, kCornerStart}}};

}  // namespace

QPainterPath continuousRoundedRectPath(const QRectF& rect, qreal radius) {
    QPainterPath path;
    // This also catches a negative width or height, such as an inset larger than half the shape
    // leaves.
    if (rect.isEmpty()) return path;
    const qreal half = std::min(rect.width(), rect.height()) / 2;
    radius = std::max<qreal>(radius, 0);
    if (radius == 0) {
        path.addRect(rect);
        return path;
    }
    // In a rectangle 40 high, half is 20. A radius of 10 needs 15.29 and fits; 14 needs 21.40, so
    // the corner turns circular, since neighbouring curves would otherwise overlap. A radius of 25
    // is also cut to 20.
    if (radius * kCornerStart > half) {
        const qreal r = std::min(radius, half);
        path.addRoundedRect(rect, r, r);
        return path;
    }
    const qreal l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    // Corner i (clockwise from the top right) maps (along, across) in radius units to a point.
    const auto map = [&](int corner, double along, double across) {
        const qreal a = along * radius, c = across * radius;
        // The first distance runs along the edge the path arrives by, the second along the one it
        // leaves by, which keeps the four corners clockwise.
        switch (corner) {
            case 0: return QPointF(r - a, t + c);
            case 1: return QPointF(r - c, b - a);
            case 2: return QPointF(l + a, b - c);
            default: return QPointF(l + c, t + a);
        }
    };
    for (int corner = 0; corner < 4; ++corner) {
        const QPointF start = map(corner, kCornerStart, 0);
        if (corner == 0)
            path.moveTo(start);
        else
            path.lineTo(start);
        for (std::size_t j = 0; j < kCorner.size(); j += 3) {
            path.cubicTo(map(corner, kCorner[j][0], kCorner[j][1]), map(corner, kCorner[j + 1][0], kCorner[j + 1][1]),
                         map(corner, kCorner[j + 2][0], kCorner[j + 2][1]));
        }
    }
    // Draws the last straight side, the top edge, back to where the first corner began.
    path.closeSubpath();
    return path;
}

qreal continuousCornerExtent(qreal radius) { return std::max<qreal>(radius, 0) * kCornerStart; }

QPainterPath capsulePath(const QRectF& rect) {
    QPainterPath path;
    if (rect.isEmpty()) return path;
    const qreal r = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, r, r);
    return path;
}

QPainterPath surfaceShapePath(const QRectF& rect, std::optional<qreal> cornerRadius) {
    return cornerRadius ? continuousRoundedRectPath(rect, *cornerRadius) : capsulePath(rect);
}

QPainterPath insetSurfaceShapePath(const QRectF& rect, std::optional<qreal> cornerRadius, qreal inset) {
    const QRectF inner = rect.adjusted(inset, inset, -inset, -inset);
    // The radius shrinks with the inset so the two edges keep an even gap: 12 moved in by 1
    // becomes 11. An inset beyond the radius gives square corners.
    if (cornerRadius) return continuousRoundedRectPath(inner, std::max<qreal>(*cornerRadius - inset, 0));
    return capsulePath(inner);
}

}  // namespace glimmet
