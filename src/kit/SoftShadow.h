#pragma once

#include <QImage>
#include <QPainterPath>

namespace glimmet {

// Blurs the alpha channel of an Alpha8 image in place: three box blurs, close to a Gaussian of about a
// third of `radius`.
void blurAlpha(QImage& image, int radius);

// A soft black shadow of `shape` at `opacity`, blurred by `radius` points, on a transparent image of
// `canvas` points at `devicePixelRatio`. Blurring is slow next to painting, so callers keep the image
// until their shape changes.
QImage softShadow(QSize canvas, qreal devicePixelRatio, const QPainterPath& shape, qreal radius, qreal opacity);

}  // namespace glimmet
