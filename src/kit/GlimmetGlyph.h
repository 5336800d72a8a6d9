#pragma once

#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

namespace glimmet {

// The app's own icons, in their fixed order. The raw value of each is its case name.
enum class GlimmetGlyph {
    brandMark,
    screenshot,
    record,
    stop,
    narrate,
    shelf,
    back,
    collapse,
    close,
    more,
    play,
    pause,
    trim,
    waveform,
    reset,
    note,
    noteFilled,
    plus,
    scribble,
    usb,
    lock,
    iphone,
    ipad,
    qr,
    check,
    bolt,
    restore,
    delete_,  // raw value "delete"
    photoMissing,
};

inline constexpr std::size_t kGlyphCount = 29;

QString glyphRawValue(GlimmetGlyph glyph);
// Exact case names only: no other letter case, no prefixes.
std::optional<GlimmetGlyph> glyphFromRawValue(const QString& rawValue);
const std::array<GlimmetGlyph, kGlyphCount>& allGlyphs();

inline size_t qHash(GlimmetGlyph glyph, size_t seed = 0) { return qHash(glyphRawValue(glyph), seed); }

}  // namespace glimmet
