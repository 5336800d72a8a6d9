/*
 * Sizes the island's canvas to a screen's visible frame and rounds its place to whole points.
 */
#include "shell/IslandPlacement.h"

#include "shell/IslandShellSprings.h"
#include "shell/IslandWindow.h"

#include <algorithm>
#include <cmath>

namespace glimmet {

QRect islandCanvasFrame(const QRectF& visibleFrame) {
    const double width = std::min<double>(IslandWindow::kCanvasWidth, visibleFrame.width());
    const double height = std::min<double>(IslandWindow::kCanvasHeight, visibleFrame.height());
    const double x = std::round(visibleFrame.center().x() - width / 2);
    // For a 1920 by 1080 frame at the origin the bottom is 1094, so the canvas starts at 438, 190.
    const double bottom = visibleFrame.bottom() - 18 + IslandShellSprings::kRestingLine;
    return QRect(int(x), int(std::round(bottom - height)), int(width), int(height));
}

}  // namespace glimmet
