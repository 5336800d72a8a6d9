#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>

class QPainter;
class QRectF;

namespace glimmet {

// The app's icon for launchers, task switchers and window frames: the brand mark in light ink on a dark
// rounded tile. One drawing serves the painted sizes and the SVG the desktop installs.
class AppIconArt {
public:
    static void paint(QPainter& painter, const QRectF& rect);
    // A square picture of `side` pixels with a transparent margin.
    static QImage image(int side);
    // The same drawing as an SVG document on a 256 × 256 canvas.
    static QByteArray svg();
    // The painted sizes desktops ask for, for a window or tray without the installed icon theme.
    static QIcon icon();
};

}  // namespace glimmet
