#pragma once

#include "kit/GlimmetGlyph.h"

#include <QPainterPath>

namespace glimmet {

// A glyph's two paths on its 24 × 24 grid: the outline is stroked, the solid part filled even-odd.
struct GlyphPaths {
    QPainterPath outline;
    QPainterPath solid;
};

enum class GlyphPart { outline, solid };

// Builds the pair from the glyph's geometry (every call builds anew; draws use the cache).
GlyphPaths buildGlyphPaths(GlimmetGlyph glyph);
// The pair from the process-wide cache, which is filled once with all glyphs on first use.
GlyphPaths cachedGlyphPaths(GlimmetGlyph glyph);

// One part of a glyph fitted into `rect`: scaled by the shorter side / 24 and centred. Empty for an empty or
// negative rectangle and for a part the glyph leaves empty.
QPainterPath fittedGlyphPath(GlimmetGlyph glyph, GlyphPart part, const QRectF& rect);

struct GlimmetGlyphShape {
    GlimmetGlyph glyph;
    GlyphPart part;
    QPainterPath path(const QRectF& rect) const;
};

}  // namespace glimmet
