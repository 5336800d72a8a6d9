#pragma once

#include <QColor>

class QWidget;

namespace glimmet {

// The kit's palette. Each colour is made once from exact sRGB components and shared afterwards.
struct GlimmetColor {
    GlimmetColor() = delete;

    static const QColor& amber();
    static const QColor& amberHover();
    static const QColor& amberInk();
    static const QColor& red();
    static const QColor& green();
    // Secondary text and glyphs on the island's dark glass: white at 55 %.
    static const QColor& secondaryLabel();
};

// `color` with its alpha multiplied by `opacity` (colours that already carry an opacity keep it in the product).
QColor withOpacity(const QColor& color, qreal opacity);

// Component-wise blend of two colours in premultiplied form, `t` from 0 (a) to 1 (b).
QColor blendColors(const QColor& a, const QColor& b, qreal t);

// White labels and glyphs for `widget` and its children, which sit on the island's always-dark glass whatever the
// desktop's palette.
void useLightLabels(QWidget& widget);

}  // namespace glimmet
