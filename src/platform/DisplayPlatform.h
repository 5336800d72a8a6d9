#pragma once

#include <QString>

#include <functional>

namespace glimmet {

// Which Qt platform the app starts on. The island's placement, the global hot key and the clipboard
// need X11, so a Wayland session runs the app through XWayland unless the user picked a platform.
struct DisplayPlatform {
    // The platform to ask Qt for; empty leaves Qt's own choice (or the user's QT_QPA_PLATFORM).
    QString platform;
    // When not empty, the app cannot run here: print this line and quit.
    QString refusal;

    bool operator==(const DisplayPlatform&) const = default;

    // `variable` reads one environment variable (empty when unset).
    static DisplayPlatform choose(const std::function<QString(const char*)>& variable);
    // The same from the process environment.
    static DisplayPlatform fromEnvironment();
};

}  // namespace glimmet
