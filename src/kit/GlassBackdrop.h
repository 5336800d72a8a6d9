#pragma once

#include <QColor>
#include <QImage>

class QPainter;
class QPainterPath;
class QWidget;

namespace glimmet {

// What lies behind glass that floats over our own views, blurred. The desktop cannot blur other windows for
// us, but under a banner or the dock lies only our own drawing: the views below the glass in its window are
// rendered into a picture, blurred and painted inside the glass's shape, so the fill and hairline go over a
// backdrop whose lines can no longer be read.
namespace glassBackdrop {

// The blur of the translucent glass, in points.
inline constexpr qreal kBlurRadius = 10;
// The backdrop is rendered at this many pixels a point whatever the screen's scale: the blur keeps nothing
// finer, and a quarter of the pixels of a 1x picture is drawn and blurred.
inline constexpr qreal kPixelsPerPoint = 0.5;
// The island's own tint, under everything and mixed over the blur so the glass's light text keeps its
// contrast even over a white phone screen.
inline const QColor kBase(28, 28, 32);
inline constexpr qreal kBaseOpacity = 0.65;

// Paints the backdrop of `glass` inside `shape` (in the glass's coordinates). Glass drawn while a backdrop
// is being rendered gets the base alone, which is opaque: nothing behind it can show through either way.
// The blurred picture is kept for `glass` and used again while what lies under it renders the same.
void paint(QPainter& painter, const QWidget& glass, const QPainterPath& shape);

// Without the backdrop the glass is its translucent fill alone, as before there was one: for comparing the
// two looks and their cost.
void setEnabled(bool enabled);
bool enabled();

// Three box passes each way, close to a gaussian; the picture keeps its size and premultiplied format.
QImage blurred(const QImage& image, int radius);

}  // namespace glassBackdrop

}  // namespace glimmet
