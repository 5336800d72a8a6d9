#pragma once

#include <QFont>

class QPaintDevice;

namespace glimmet {

// The kit's UI font. Sizes are in points of the design (one point = one logical pixel), so text measures the
// same on every screen density.
struct KitFont {
    KitFont() = delete;

    static QString family();
    // Registers the Inter files with Qt when fontconfig did not already (offscreen renders, tests).
    // Returns whether the family is available.
    static bool ensureLoaded();
    // `size` in logical pixels on `device` (nullptr: the primary screen).
    static QFont font(qreal size, QFont::Weight weight, const QPaintDevice* device = nullptr);
};

}  // namespace glimmet
