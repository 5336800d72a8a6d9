#pragma once

#include <QString>

namespace glimmet {

// The one table of how the Linux desktop writes what the app shows. Chords are written as GNOME and KDE
// write them: ⌃ is Super, ⌘ is Ctrl, ⌥ is Alt, ⇧ is Shift, joined with "+" in that order before the key
// (⇧⌘K reads "Ctrl+Shift+K", ⌥Space "Alt+Space"); keys that PC keyboards print as symbols stay symbols
// (↩ ⌫ ← → ↑ ↓). The file manager stands for Finder, Alt for Option, and the Mac goes from sentences.
// Stored values (a chord's label, its key codes) keep their own form; only what is shown passes here.
QString platformText(const QString& text);

}  // namespace glimmet
