/*
 * Sets six colour roles to fixed values for the chosen scheme, so rendered views don't take those
 * from the desktop's theme; other roles keep their defaults.
 */
#pragma once

#include "settings/SettingsStyle.h"

#include <QPalette>

// Light and dark window palettes for rendering the settings views in either appearance.
inline QPalette settingsTestPalette(glimmet::SettingsScheme scheme) {
    const bool dark = scheme == glimmet::SettingsScheme::dark;
    QPalette palette;
    const QColor window = dark ? QColor(30, 30, 32) : QColor(236, 236, 236);
    const QColor text = dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
    // Without a colour group, setColor() covers active, inactive and disabled alike, so disabled
    // text gets the same colour.
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Base, dark ? QColor(40, 40, 42) : QColor(255, 255, 255));
    palette.setColor(QPalette::Button, dark ? QColor(70, 70, 72) : QColor(250, 250, 250));
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    return palette;
}
