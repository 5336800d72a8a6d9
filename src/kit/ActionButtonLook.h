#pragma once

#include "kit/GlimmetGlyph.h"
#include "kit/Keycap.h"

#include <QColor>
#include <QString>

#include <optional>

namespace glimmet {

// The derivations of the capsule action button, free of widgets.

enum class ActionEmphasis { regular, prominent, record, recording };

struct ActionButtonMeasures {
    qreal height;
    qreal horizontalPadding;
    qreal spacing;
    qreal glyphSide;
    qreal symbolFontSize;   // semibold
    qreal titleFontSize;    // semibold
    qreal elapsedFontSize;  // semibold, monospaced digits
    bool operator==(const ActionButtonMeasures&) const = default;
};
ActionButtonMeasures actionButtonMeasures(bool compact, bool emptyTitle);

QColor actionButtonContentColor(ActionEmphasis emphasis, const QColor& primaryLabel);
// The flat capsule fill, or none for the glass-surfaced regular button.
std::optional<QColor> actionButtonFlatFill(ActionEmphasis emphasis, bool hovered);
// The 1-point inner outline: red at 0.42 when recording, fully transparent otherwise.
QColor actionButtonOutlineColor(ActionEmphasis emphasis);
Keycap::Style actionButtonKeycapStyle(ActionEmphasis emphasis);
// Record and stop glyphs are red on every emphasis.
QColor actionButtonGlyphColor(GlimmetGlyph glyph, const QColor& contentColor);
// Record and stop share one identity, so a change between them morphs instead of replacing the icon.
QString actionButtonGlyphIdentity(GlimmetGlyph glyph);

// The title, else the glyph's raw value, else "Action".
QString actionButtonAccessibleLabel(const QString& title, std::optional<GlimmetGlyph> glyph);
// The running time while not loading, else empty.
QString actionButtonAccessibleValue(const std::optional<QString>& elapsed, bool loading);
// "Return" for "↩", else the keycap text, else empty.
QString actionButtonAccessibleHint(const std::optional<QString>& keycap);

inline constexpr qreal kActionButtonDisabledOpacity = 0.38;
inline constexpr qreal kSpinnerSide = 16;

}  // namespace glimmet
