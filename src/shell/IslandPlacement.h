#pragma once

#include <QRect>
#include <QRectF>

namespace glimmet {

// Where the island's canvas goes on a screen with this visible frame (without panels and docks, origin top
// left): as large as the canvas can be up to 1044 × 904, centred, with the resting shell's bottom edge
// 18 points above the bottom of the visible frame (the canvas itself reaches 14 points below it).
QRect islandCanvasFrame(const QRectF& visibleFrame);

}  // namespace glimmet
