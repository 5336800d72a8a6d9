#pragma once

#include <Qt>

#include <optional>

namespace glimmet {

// Keys are kept by their original virtual key codes (Return 36, Tab 48, Space 49, Delete 51,
// Escape 53, ← 123, → 124, ↓ 125, ↑ 126, letters and digits by their ANSI positions), which are also
// the stored form of the show/hide chord. These translate Qt's key values to and from them.
namespace keycode {
inline constexpr int kReturn = 36;
inline constexpr int kTab = 48;
inline constexpr int kSpace = 49;
inline constexpr int kDelete = 51;
inline constexpr int kEscape = 53;
inline constexpr int kEnter = 76;  // the numeric keypad's Enter
inline constexpr int kForwardDelete = 117;
inline constexpr int kLeft = 123;
inline constexpr int kRight = 124;
inline constexpr int kDown = 125;
inline constexpr int kUp = 126;
}  // namespace keycode

// The virtual key code of a Qt::Key value (shifted symbols map to their key), or none.
std::optional<int> virtualKeyCodeForQtKey(int qtKey);
// The unshifted Qt::Key value of a virtual key code, or none.
std::optional<int> qtKeyForVirtualKeyCode(int code);

// Qt's held modifiers as the island's mask (see ModifierFlag): Ctrl is ⌘, Super (Qt's Meta) is ⌃.
unsigned modifierFlagsForQt(Qt::KeyboardModifiers modifiers);

}  // namespace glimmet
