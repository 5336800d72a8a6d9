#pragma once

#include <QPainterPath>

#include <optional>

namespace glimmet {

// A rounded rectangle with continuous (curvature-smooth) corners. Where the corner would need more room
// than half the shorter side, it falls back to circular corners of at most that half.
QPainterPath continuousRoundedRectPath(const QRectF& rect, qreal radius);
// How far from its corner, along either edge, a corner of that radius bends: beyond it the edge is straight.
qreal continuousCornerExtent(qreal radius);

// A capsule: the shorter side's ends fully rounded.
QPainterPath capsulePath(const QRectF& rect);

// The kit's surface shape: a capsule without a radius, else a continuous rounded rectangle (0 gives square
// corners).
QPainterPath surfaceShapePath(const QRectF& rect, std::optional<qreal> cornerRadius);

// The shape moved in by `inset` on every side (the edge a stroke of twice that width lies inside).
QPainterPath insetSurfaceShapePath(const QRectF& rect, std::optional<qreal> cornerRadius, qreal inset);

}  // namespace glimmet
