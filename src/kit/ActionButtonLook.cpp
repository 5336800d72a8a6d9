/*
 * Maps a button's state to its sizes, colours, keycap style and accessibility texts. The functions
 * are independent, keep no state and draw nothing, so a caller can ask for them in any order and
 * again on each change of emphasis, hover or loading.
 */
#include "kit/ActionButtonLook.h"

#include "kit/GlimmetColor.h"

namespace glimmet {

ActionButtonMeasures actionButtonMeasures(bool compact, bool emptyTitle) {
    // The values follow the field order of `ActionButtonMeasures`. A compact button without a
    // title gets height 32, padding 10, spacing 6, glyph 16, then the symbol, title and elapsed
    // font sizes; a title only widens the padding to 12. The full size ignores `emptyTitle`.
    if (compact) return {32, emptyTitle ? 10.0 : 12.0, 6, 16, 13.5, 12.5, 12.5};
    return {40, 13, 7, 18, 15, 13.5, 12.5};
}

QColor actionButtonContentColor(ActionEmphasis emphasis, const QColor& primaryLabel) {
    switch (emphasis) {
        case ActionEmphasis::prominent: return GlimmetColor::amberInk();
        case ActionEmphasis::recording: return QColor(Qt::white);
        case ActionEmphasis::regular:
        case ActionEmphasis::record: return primaryLabel;
    }
    // Reached only by a value outside the enumerators. Without a `default`, compilers can warn
    // when a new emphasis is not handled above.
    return primaryLabel;
}

std::optional<QColor> actionButtonFlatFill(ActionEmphasis emphasis, bool hovered) {
    switch (emphasis) {
        case ActionEmphasis::regular: return std::nullopt;
        case ActionEmphasis::prominent: return hovered ? GlimmetColor::amberHover() : GlimmetColor::amber();
        // Hovering strengthens the same tint, here from 0.09 to 0.16, while the prominent fill
        // changes to another colour.
        case ActionEmphasis::record: return withOpacity(Qt::white, hovered ? 0.16 : 0.09);
        case ActionEmphasis::recording: return withOpacity(GlimmetColor::red(), hovered ? 0.28 : 0.16);
    }
    return std::nullopt;
}

QColor actionButtonOutlineColor(ActionEmphasis emphasis) {
    // Other emphases get opacity 0 instead of no colour, so the caller has a colour to draw or
    // blend in each state.
    return withOpacity(GlimmetColor::red(), emphasis == ActionEmphasis::recording ? 0.42 : 0);
}

Keycap::Style actionButtonKeycapStyle(ActionEmphasis emphasis) {
    switch (emphasis) {
        case ActionEmphasis::prominent: return Keycap::Style::onAmber;
        case ActionEmphasis::recording: return Keycap::Style::onRed;
        case ActionEmphasis::regular:
        case ActionEmphasis::record: return Keycap::Style::glass;
    }
    return Keycap::Style::glass;
}

QColor actionButtonGlyphColor(GlimmetGlyph glyph, const QColor& contentColor) {
    if (glyph == GlimmetGlyph::record || glyph == GlimmetGlyph::stop) return GlimmetColor::red();
    return contentColor;
}

QString actionButtonGlyphIdentity(GlimmetGlyph glyph) {
    // Only the identity is merged: `stop` answers with the raw value of `record`, and other glyphs
    // with their own.
    return glyphRawValue(glyph == GlimmetGlyph::stop ? GlimmetGlyph::record : glyph);
}

QString actionButtonAccessibleLabel(const QString& title, std::optional<GlimmetGlyph> glyph) {
    if (!title.isEmpty()) return title;
    if (glyph) return glyphRawValue(*glyph);
    return QStringLiteral("Action");
}

QString actionButtonAccessibleValue(const std::optional<QString>& elapsed, bool loading) {
    // Loading hides the elapsed text even when one is given.
    return elapsed && !loading ? *elapsed : QString();
}

QString actionButtonAccessibleHint(const std::optional<QString>& keycap) {
    if (!keycap) return {};
    // The arrow symbol is replaced by a word that can be spoken; other keycaps pass through
    // unchanged.
    if (*keycap == QStringLiteral("↩")) return QStringLiteral("Return");
    return *keycap;
}

}  // namespace glimmet
