#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace glimmet {

// Keyboard modifiers as the island reads them, in the original mask: shift 0x20000, control
// 0x40000, option 0x80000, command 0x100000. On Linux command (⌘) is Ctrl, as every app here uses it
// for copy, undo and quit; control (⌃) is Super, option (⌥) Alt.
enum ModifierFlag : unsigned {
    kModifierShift = 0x20000,
    kModifierControl = 0x40000,
    kModifierOption = 0x80000,
    kModifierCommand = 0x100000,
    kModifierMask = 0x1E0000,
};

// The screens, the pointer and the live keyboard state.
class Screens {
public:
    virtual ~Screens() = default;

    // Global pointer position in points.
    virtual QPointF pointer() const = 0;
    // The visible frame (without panels and docks) of the screen under the pointer, else the primary one.
    virtual QRectF visibleFrameUnderPointer() const = 0;
    // The modifiers held right now, masked with kModifierMask.
    virtual unsigned currentModifiers() const = 0;
};

}  // namespace glimmet
