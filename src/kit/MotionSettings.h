#pragma once

#include <QString>

#include <optional>

namespace glimmet {

// Whether the kit reduces motion. The desktop's setting is read once, at first use: the environment variable
// GLIMMET_REDUCE_MOTION wins when set and not empty ("0" keeps motion, anything else reduces it); otherwise GNOME's
// org.gnome.desktop.interface enable-animations, when that schema is installed; otherwise motion stays on.
struct MotionSettings {
    MotionSettings() = delete;

    static bool reduceMotion();
    // Starts asking the desktop on a thread of its own, so the answer is there when the first view wants it
    // without the main thread loading GIO and the settings backend. Main thread, before the first reduceMotion().
    static void readAhead();

    // The rule above over already-read values (nullopt: not set or not present).
    static bool decideReduceMotion(const std::optional<QString>& environmentValue,
                                   std::optional<bool> enableAnimations);
};

}  // namespace glimmet
