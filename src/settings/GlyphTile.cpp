/*
 * Renders a glyph on a rounded tile into a transparent pixmap, working in logical units at the
 * screen's pixel ratio.
 */
#include "settings/GlyphTile.h"

#include "kit/ContinuousShapes.h"
#include "kit/GlimmetIcon.h"

#include <QPainter>

#include <cmath>

namespace glimmet {

QPixmap glyphTilePixmap(qreal size, qreal radius, const QColor& fill, GlimmetGlyph glyph, qreal glyphSize,
                        const QColor& ink, qreal devicePixelRatio) {
    // Rounded up so no edge is cut: 25 at a ratio of 1.5 needs 38 pixels, not 37.
    const int pixels = int(std::ceil(size * devicePixelRatio));
    QPixmap pixmap(pixels, pixels);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square(0, 0, size, size);
    painter.fillPath(continuousRoundedRectPath(square, radius), fill);
    const qreal inset = (size - glyphSize) / 2;
    GlimmetIcon::paint(painter, square.adjusted(inset, inset, -inset, -inset), glyph, ink);
    return pixmap;
}

}  // namespace glimmet
