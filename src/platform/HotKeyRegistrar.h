#pragma once

#include <functional>

namespace glimmet {

// The one system-wide show/hide hot key. Keys are given by their original virtual key codes (Space 49)
// and the modifier mask control 0x1000, option 0x800, shift 0x200, command 0x100; the desktop layer
// translates them. Main thread only.
class HotKeyRegistrar {
public:
    virtual ~HotKeyRegistrar() = default;

    // What a press of the registered hot key does; it runs on the main thread.
    virtual void setInvoke(std::function<void()> invoke) = 0;

    // Makes this combination the hot key. Returns false when the desktop refuses it (another program
    // holds it, no display, a key it cannot type); the previous hot key then stays in force.
    virtual bool install(unsigned keyCode, unsigned modifiers) = 0;
};

}  // namespace glimmet
