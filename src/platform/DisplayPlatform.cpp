/*
 * Picks the Qt platform from environment variables read through a passed-in function. The checks
 * run in order and the first match wins: the user's own platform choice, no Wayland session, an X
 * display, and last the refusal.
 */
#include "platform/DisplayPlatform.h"

#include <QtGlobal>

namespace glimmet {

DisplayPlatform DisplayPlatform::choose(const std::function<QString(const char*)>& variable) {
    if (!variable("QT_QPA_PLATFORM").isEmpty()) return {};
    // Either sign is enough, so WAYLAND_DISPLAY counts even when XDG_SESSION_TYPE is unset.
    const bool wayland = variable("XDG_SESSION_TYPE").compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0 ||
                         !variable("WAYLAND_DISPLAY").isEmpty();
    if (!wayland) return {};
    // XWayland shows itself as an X display in the session's environment.
    if (!variable("DISPLAY").isEmpty()) return {QStringLiteral("xcb"), {}};
    return {{},
            QStringLiteral("Glimmet needs XWayland on a Wayland desktop; install it (package xwayland) or start "
                           "an X11 session.")};
}

DisplayPlatform DisplayPlatform::fromEnvironment() {
    return choose([](const char* name) { return qEnvironmentVariable(name); });
}

}  // namespace glimmet
