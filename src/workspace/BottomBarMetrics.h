#pragma once

#include <QRectF>

#include <optional>

namespace glimmet {

// Where the bottom bar's band and its dock stand on one spring frame: plain arithmetic on the dock extent
// d and the dock progress p, so a frame costs nothing to work out.
struct BottomBarMetrics {
    double extent = 0;    // d
    double progress = 0;  // p
    double height = 64;
    bool dockShown = false;
    QRectF dockFrame;
    double dockOpacity = 0;
    double dockScale = 1;
    bool dockTakesClicks = false;

    bool operator==(const BottomBarMetrics&) const = default;
};

struct BottomBarInputs {
    std::optional<double> spring;  // the shell's dock spring, none before its first frame
    double targetDockHeight = 0;
    double dockHeight = 0;  // the layout's
    bool inlineDock = false;
    bool showDock = false;
    bool narrating = false;
    bool reduceMotion = false;
    double width = 0;
};

BottomBarMetrics bottomBarMetrics(const BottomBarInputs& in);

// 28 for an inline dock in the editor, 78 for one above the footer, 0 on every other stage.
double targetDockHeight(bool editorStage, bool inlineDock);

}  // namespace glimmet
