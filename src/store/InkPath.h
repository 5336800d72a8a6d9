#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>

namespace glimmet {

// The one drawing rule of an ink mark: quadratic curves through the midpoints of the points, ending
// with a straight line to the last one. The points are used as given; callers scale them first. Pure,
// so render threads call it too.
QPainterPath inkPath(const QList<QPointF>& points);

}  // namespace glimmet
