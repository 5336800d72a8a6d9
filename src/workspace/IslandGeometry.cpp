/*
 * Turns a workspace state into the island's size, corner radius and the heights of its bars,
 * keeping nothing between calls. layout() gathers the results, and size() picks the rule: the
 * device chooser first, then the shortcuts panel, then the page. Pages that show media go through
 * fittedSize(). It shares the 560 threshold of fitWidth() with inlineDock(), so the room set aside
 * and the dock's placement agree.
 */
#include "workspace/IslandGeometry.h"

#include "workspace/WorkspaceModes.h"

#include <algorithm>
#include <cmath>

namespace glimmet::islandGeometry {

namespace {

// The finite test turns away infinity, which would pass a plain comparison with 0.
bool positive(double value) { return std::isfinite(value) && value > 0; }

// A screen 900 high gives 812; below 528 the result stays 440, above 928 it stays 840.
double usableHeight(QSizeF screen) { return std::clamp(screen.height() - 88, 440.0, 840.0); }

// The width the media takes at full usable height, bounded by the screen.
double fitWidth(QSizeF media, QSizeF screen) {
    return std::min((usableHeight(screen) - 158) * media.width() / media.height(), screen.width() - 96);
}

QSizeF framedMedia(const WorkspaceState& s) {
    // Without current media the last known size keeps the frame's shape.
    if (const auto media = workspaceModes::mediaSize(s)) return *media;
    return s.lastMediaSize;
}

}  // namespace

QSizeF fittedSize(QSizeF media, bool editor, QSizeF screen) {
    const double mw = media.width(), mh = media.height();
    const double maxH = usableHeight(screen);
    if (!positive(mw) || !positive(mh)) return {424, std::min(maxH, 560.0)};
    const double maxW = std::clamp(screen.width() - 64, 424.0, 980.0);
    // 158 and 208 are the plain 130 plus a dock of 28 or 78, the heights used in layout().
    const double chrome = !editor ? 130 : fitWidth(media, screen) >= 560 ? 158 : 208;
    // The tighter side sets the scale. Media of 1000 x 2000 in the editor on a 1440 x 900 screen:
    // min(604 / 2000, 948 / 1000) = 0.302, so the width 334 is raised to 424 and the height is 604
    // + 208 = 812.
    const double scale = std::min(std::max(maxH - chrome, 200.0) / mh, std::max(maxW - 32, 220.0) / mw);
    const double width = std::max(std::round(mw * scale) + 32, 424.0);
    const double height = std::min(std::max(std::round(mh * scale) + chrome, 400.0), maxH);
    return {width, height};
}

bool inlineDock(const WorkspaceState& s) {
    if (workspaceModes::stageMode(s) != StageMode::editor) return false;
    const QSizeF media = framedMedia(s);
    if (!positive(media.height()) || !std::isfinite(media.width())) return false;
    return fitWidth(media, s.screen) >= 560;
}

QSizeF size(const WorkspaceState& s) {
    const double H = s.screen.height();
    if (s.choosingDeviceForMovie) {
        const int n = s.usbDeviceCount >= 2 && !s.usbResolved ? s.usbDeviceCount : s.devBoostDeviceCount;
        // Two devices give 254, one is raised to 230 and five are held at 380.
        return {374, std::clamp(n * 52.0 + 150, 230.0, 380.0)};
    }
    // Ten rows ask for 504, but a screen 500 high allows only 404.
    if (s.shortcuts) return {392, std::min(std::max(H - 96, 300.0), std::min(s.shortcutRowCount * 36.0 + 144, 576.0))};
    const StageMode stage = workspaceModes::stageMode(s);
    switch (s.page) {
        case Page::home:
            if (stage == StageMode::connect) {
                const bool devBoost = (s.devBoostSelected || s.devBoostNeedsChoice) && !s.pairingOverUSB;
                const double extra = devBoost ? 30 : 0;
                return {356, std::min(std::max(H - 96, 340.0), extra + (s.revealCode ? 436 : 386))};
            }
            [[fallthrough]];
        case Page::editor: {
            const bool editor = stage == StageMode::editor;
            QSizeF fitted = fittedSize(framedMedia(s), editor, s.screen);
            // While recording or narrating the header shrinks from 58 to 12, hence 46. Keep this
            // in step with layout().
            if (s.recording || s.isNarrating) fitted.rheight() -= 46;
            if (s.isNarrating && editor) fitted.rheight() -= inlineDock(s) ? 28 : 78;
            return fitted;
        }
        case Page::shelf:
        case Page::recent:
        case Page::trash: return {492, std::clamp(H - 96, 360.0, 448.0)};
        case Page::pill: return kPillSize;
    }
    return kPillSize;
}

double cornerRadius(const WorkspaceState& s) {
    if (s.shortcuts || s.choosingDeviceForMovie) return 26;
    return s.page == Page::pill ? kPillSize.height() / 2 : 26;
}

IslandLayout layout(const WorkspaceState& s) {
    const bool editor = workspaceModes::stageMode(s) == StageMode::editor;
    const double dockMetric = inlineDock(s) ? 28 : 78;
    IslandLayout layout;
    layout.size = size(s);
    layout.cornerRadius = cornerRadius(s);
    // The dock's height counts either here or in layout.dock, never in both: narration in the
    // editor moves it to the bottom inset.
    layout.bottomInset = s.isNarrating && editor ? dockMetric : 0;
    layout.header = s.recording || s.isNarrating ? 12 : 58;
    layout.dock = !s.isNarrating && editor ? dockMetric : 0;
    return layout;
}

}  // namespace glimmet::islandGeometry
