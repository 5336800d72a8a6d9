#pragma once

#include <QColor>
#include <QFont>

class QPalette;
class QWidget;

namespace glimmet {

// Light or dark appearance, read from the palette a settings view inherits (its window colour).
enum class SettingsScheme { light, dark };

SettingsScheme settingsScheme(const QPalette& palette);

// The colours and text styles the settings views share.
struct SettingsStyle {
    SettingsStyle() = delete;

    static QColor primary(SettingsScheme scheme);
    static QColor secondary(SettingsScheme scheme);
    // Heading glyphs: amber in the dark, brown in the light.
    static QColor headingGlyph(SettingsScheme scheme);
    static QColor cardFill(SettingsScheme scheme);
    static QColor divider(SettingsScheme scheme);
    // The desktop's link blue, light enough to read on the dark window.
    static QColor link(SettingsScheme scheme);
    // The desktop's accent hues the panes borrow for tiles and the chart.
    static const QColor& systemCyan();
    static const QColor& systemPurple();

    static QFont body(QFont::Weight weight = QFont::Normal);
    static QFont headline();
    static QFont callout();
    static QFont caption(QFont::Weight weight = QFont::Normal);
};

}  // namespace glimmet
