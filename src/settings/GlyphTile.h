#pragma once

#include "kit/GlimmetGlyph.h"

#include <QColor>
#include <QPixmap>

namespace glimmet {

// A glyph centred on a rounded square of colour, as the settings sidebar and the about card show them.
QPixmap glyphTilePixmap(qreal size, qreal radius, const QColor& fill, GlimmetGlyph glyph, qreal glyphSize,
                        const QColor& ink, qreal devicePixelRatio);

}  // namespace glimmet
