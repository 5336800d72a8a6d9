#pragma once

#include "platform/IslandLayout.h"

#include <functional>

namespace glimmet {

// The floating island window and its spring shell, as the controller drives it. The window is built
// once and then only ordered in and out; everything here runs on the main thread.
class IslandShell {
public:
    virtual ~IslandShell() = default;

    // Builds the window around the workspace the first time; later calls do nothing.
    virtual void build() = 0;
    virtual bool isBuilt() const = 0;
    virtual bool isVisible() const = 0;

    // Keyboard focus of the island window. Making it key leaves the focus inside it where it was (a
    // note being written keeps it); focusContent gives the keys to the island itself.
    virtual bool isKey() const = 0;
    virtual void makeKey() = 0;
    virtual void focusContent() = 0;

    // A dialog or file chooser attached to the island, or an application-modal alert, takes the keys
    // while it is up.
    virtual bool hasAttachedSheet() const = 0;
    // Another window of this app (settings, an open menu or popup) holds the keyboard focus.
    virtual bool anotherWindowIsKey() const = 0;

    // Puts the window on screen with its entrance (none under reduced motion).
    virtual void orderIn() = 0;
    // Plays the exit and then orders the window out; `finished` runs once it is gone.
    virtual void orderOut(std::function<void()> finished) = 0;

    // The geometry the shell springs to (snaps to when not animated).
    virtual void setTarget(const IslandLayout& layout, bool animated) {
        (void)layout;
        (void)animated;
    }
    // Takes a snapshot of the content to cross-fade from as the island collapses into the pill.
    virtual void prepareForPill() {}
    // Runs `work` once the island's first frame is on screen, so what that frame does not need does not
    // hold it back; at once where there is no frame to wait for.
    virtual void afterFirstFrame(std::function<void()> work) { work(); }
};

}  // namespace glimmet
