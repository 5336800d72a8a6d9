#pragma once

#include <QString>

class QKeyEvent;

namespace glimmet {

// One key event as the island's key handling reads it, independent of the toolkit: the original
// virtual key code (platform/KeyCodes.h; -1 for keys without one), the modifiers masked to
// shift/control/option/command (platform/Screens.h), the typed characters and the characters as if
// no modifier but shift were held.
struct KeyPress {
    enum class Kind { down, up };

    Kind kind = Kind::down;
    int keyCode = -1;
    unsigned modifiers = 0;
    QString characters;
    QString charactersIgnoringModifiers;
    bool isRepeat = false;

    bool operator==(const KeyPress&) const = default;

    // The key text of the mapping: "?" when "?" was typed, else the unmodified characters lower-cased.
    QString key() const;
    bool isArrow() const;
    bool isReturn() const;

    static KeyPress fromEvent(const QKeyEvent& event);
};

}  // namespace glimmet
