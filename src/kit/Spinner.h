#pragma once

#include <QColor>

class QPainter;
class QRectF;

namespace glimmet {

// The kit's progress spinner: twelve spokes in `rect`, the brightest stepping round once a second at
// `time` seconds.
void paintSpinner(QPainter& painter, const QRectF& rect, double time, const QColor& color);

}  // namespace glimmet
