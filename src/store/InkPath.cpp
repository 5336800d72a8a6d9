#include "store/InkPath.h"

namespace glimmet {

QPainterPath inkPath(const QList<QPointF>& points) {
    QPainterPath path;
    if (points.isEmpty()) return path;
    path.moveTo(points.first());
    for (qsizetype i = 1; i + 1 < points.size(); ++i)
        path.quadTo(points.at(i), (points.at(i) + points.at(i + 1)) * 0.5);
    // A path cannot hold a zero-length line, so a single point stays a lone move; taps are drawn as circles.
    path.lineTo(points.last());
    return path;
}

}  // namespace glimmet
