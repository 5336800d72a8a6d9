/*
 * Converts glyphs to and from their text names through one table indexed by the enum's numeric
 * value. Table and enum must therefore keep the same order and length; a glyph inserted in only
 * one of them would shift the names after it.
 */
#include "kit/GlimmetGlyph.h"

namespace glimmet {

namespace {
constexpr std::array<const char*, kGlyphCount> kRawValues{
    "brandMark",  "screenshot", "record",   "stop",   "narrate",      "shelf",    "back",  "collapse",
    "close",      "more",       "play",     "pause",  "trim",         "waveform", "reset", "note",
    "noteFilled", "plus",       "scribble", "usb",    "lock",         "iphone",   "ipad",  "qr",
    "check",      "bolt",       "restore",  "delete", "photoMissing",
};
}  // namespace

QString glyphRawValue(GlimmetGlyph glyph) { return QString::fromLatin1(kRawValues[std::size_t(glyph)]); }

std::optional<GlimmetGlyph> glyphFromRawValue(const QString& rawValue) {
    for (std::size_t i = 0; i < kGlyphCount; ++i) {
        // The position of the match is itself the enum value, so no second table is needed.
        if (rawValue == QLatin1String(kRawValues[i])) return GlimmetGlyph(i);
    }
    return std::nullopt;
}

const std::array<GlimmetGlyph, kGlyphCount>& allGlyphs() {
    static const auto all = [] {
        std::array<GlimmetGlyph, kGlyphCount> glyphs{};
        for (std::size_t i = 0; i < kGlyphCount; ++i) glyphs[i] = GlimmetGlyph(i);
        return glyphs;
    }();
    return all;
}

}  // namespace glimmet
