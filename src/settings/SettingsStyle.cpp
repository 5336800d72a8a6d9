/*
 * Maps a light or dark scheme to the colours and fonts of the settings views. Callers first derive
 * the scheme from their palette and then pass it in; nothing is remembered between calls, so a
 * view that asks again while painting follows a palette change.
 */
#include "settings/SettingsStyle.h"

#include "kit/GlimmetColor.h"
#include "kit/KitFont.h"

#include <QPalette>

namespace glimmet {

SettingsScheme settingsScheme(const QPalette& palette) {
    // Lightness runs from 0 to 255 and is split in the middle: 127 still counts as dark, 128 as
    // light.
    return palette.color(QPalette::Window).lightness() < 128 ? SettingsScheme::dark : SettingsScheme::light;
}

QColor SettingsStyle::primary(SettingsScheme scheme) {
    return scheme == SettingsScheme::dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
}

QColor SettingsStyle::secondary(SettingsScheme scheme) {
    return withOpacity(primary(scheme), scheme == SettingsScheme::dark ? 0.55 : 0.5);
}

QColor SettingsStyle::headingGlyph(SettingsScheme scheme) {
    return scheme == SettingsScheme::dark ? GlimmetColor::amber() : QColor(162, 132, 94);
}

QColor SettingsStyle::cardFill(SettingsScheme scheme) {
    // The dark fill is a faint white that lets the window through; the light one is opaque.
    return scheme == SettingsScheme::dark ? QColor::fromRgbF(1, 1, 1, 0.048f) : QColor(255, 255, 255);
}

QColor SettingsStyle::divider(SettingsScheme scheme) { return withOpacity(primary(scheme), 0.1); }

QColor SettingsStyle::link(SettingsScheme scheme) {
    return scheme == SettingsScheme::dark ? QColor(65, 156, 255) : QColor(0, 104, 218);
}

QFont SettingsStyle::body(QFont::Weight weight) { return KitFont::font(13, weight); }
QFont SettingsStyle::headline() { return KitFont::font(13, QFont::Bold); }
QFont SettingsStyle::callout() { return KitFont::font(12, QFont::Normal); }
QFont SettingsStyle::caption(QFont::Weight weight) { return KitFont::font(10, weight); }

const QColor& SettingsStyle::systemCyan() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QColor color = QColor::fromRgb(50, 173, 230);
    return color;
}

const QColor& SettingsStyle::systemPurple() {
    static const QColor color = QColor::fromRgb(175, 82, 222);
    return color;
}

}  // namespace glimmet
