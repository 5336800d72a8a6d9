/*
 * Works out the bottom bar's height and its dock's frame, opacity, scale and clickability from one
 * spring value. With an extent of 39 and a dock height of 78, progress is 0.5, the height 103 and
 * the scale 0.96.
 */
#include "workspace/BottomBarMetrics.h"

#include <algorithm>
#include <cmath>

namespace glimmet {

BottomBarMetrics bottomBarMetrics(const BottomBarInputs& in) {
    BottomBarMetrics m;
    const double d = in.spring.value_or(in.targetDockHeight);
    // A spring may overshoot below zero; that, like NaN or infinity, counts as closed.
    m.extent = std::isfinite(d) && d > 0 ? d : 0;
    m.progress = in.dockHeight > 0 ? std::min(m.extent / in.dockHeight, 1.0) : 0;
    m.height = 64 + m.extent;
    m.dockShown = in.showDock && m.progress > 0;
    if (!m.dockShown) return m;
    const double inset = in.inlineDock ? 236 : 16;
    const double frameHeight = in.inlineDock ? 68 : m.extent;
    const double top = in.inlineDock ? (m.height - frameHeight) / 2 : 6;
    m.dockFrame = QRectF(inset, top, std::max(0.0, in.width - 2 * inset), frameHeight);
    m.dockOpacity = m.progress;
    m.dockScale = in.reduceMotion ? 1 : 0.92 + 0.08 * m.progress;
    // At a dock height of 78, clicks start above an extent of 70.2.
    m.dockTakesClicks = !in.narrating && m.progress > 0.9;
    return m;
}

double targetDockHeight(bool editorStage, bool inlineDock) {
    if (!editorStage) return 0;
    return inlineDock ? 28 : 78;
}

}  // namespace glimmet
