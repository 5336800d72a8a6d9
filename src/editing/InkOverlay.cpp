/*
 * Draws one frame of marks: the points of a mark visible at the frame's time are placed on the
 * canvas, then painted as a dot, a tap circle or a stroke. `paint` takes a circle's size from
 * `tapRadius`, so a bloom depends on nothing but the frame's own dates.
 */
#include "editing/InkOverlay.h"

#include "store/InkPath.h"
#include "store/MarkStyle.h"

#include <QPainter>

#include <algorithm>

namespace glimmet {

double InkOverlay::tapRadius(double age, double scale) {
    // An ease-out-back from 3 to 19: 19 + 16·(2.7·g³ + 1.7·g²) with g running from -1 to 0.
    const double g = std::min(std::max(age, 0.0) / kBloomSeconds, 1.0) - 1;
    // At scale 1 and age 0.11, g is -0.5, so the radius is 19 + 16·0.0875 = 20.4, past the final
    // 19.
    return (MarkStyle::kTapRadius + 16 * (2.7 * g * g * g + 1.7 * g * g)) * scale;
}

void InkOverlay::paint(QPainter& painter, QSizeF size) const {
    if (marks.isEmpty()) return;
    const MarkStyle style(QRectF(QPointF(), size));
    const double age = recentTapAt ? std::max(now.secondsSince(*recentTapAt), 0.0) : 1.0;
    // -1 matches no mark, so under reduced motion a tap has its full size at once.
    const qsizetype bloomIndex = reduceMotion || !recentTapIndex ? -1 : *recentTapIndex;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (qsizetype i = std::max<qsizetype>(first, 0); i < marks.size(); ++i) {
        const QList<QPointF> points = style.place(marks.at(i).visiblePoints(time));
        if (points.isEmpty()) continue;
        if (points.size() == 1 && activeMarkIndex == i) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(MarkStyle::coreColor());
            painter.drawEllipse(points.first(), kDotRadius, kDotRadius);
            continue;
        }
        if (points.size() == 1) {
            const double radius = tapRadius(bloomIndex == i ? age : kBloomSeconds, style.scale());
            style.stroke(painter, MarkStyle::circle(points.first(), radius));
        } else {
            style.stroke(painter, inkPath(points));
        }
    }
    painter.restore();
}

}  // namespace glimmet
