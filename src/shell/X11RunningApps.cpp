#include "shell/X11RunningApps.h"

#include <QApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace glimmet {

namespace {

struct MallocFree {
    void operator()(void* p) const { std::free(p); }
};

xcb_connection_t* connection() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootOf(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, MallocFree> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The first 32-bit value of a window's property, or none.
std::optional<std::uint32_t> cardinal(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    std::unique_ptr<xcb_get_property_reply_t, MallocFree> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) return std::nullopt;
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
}

bool windowExists(xcb_connection_t* c, xcb_window_t window) {
    std::unique_ptr<xcb_get_window_attributes_reply_t, MallocFree> reply(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    return reply != nullptr;
}

bool ownsWindow(xcb_window_t window) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->testAttribute(Qt::WA_WState_Created) && xcb_window_t(widget->winId()) == window) return true;
    }
    return false;
}

}  // namespace

X11RunningApps::X11RunningApps(std::function<QWidget*()> ownWindow) : m_ownWindow(std::move(ownWindow)) {}

bool X11RunningApps::isActive() const { return QGuiApplication::applicationState() == Qt::ApplicationActive; }

void X11RunningApps::activateSelf() {
    QWidget* window = m_ownWindow ? m_ownWindow() : nullptr;
    if (!window || !window->isVisible()) return;
    window->raise();
    window->activateWindow();
}

std::optional<RunningApp> X11RunningApps::frontmostOther() const {
    xcb_connection_t* c = connection();
    if (!c) return std::nullopt;
    const std::optional<std::uint32_t> active = cardinal(c, rootOf(c), atom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    if (!active || *active == XCB_NONE || ownsWindow(*active)) return std::nullopt;
    const std::optional<std::uint32_t> pid = cardinal(c, *active, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL);
    if (pid && qint64(*pid) == QCoreApplication::applicationPid()) return std::nullopt;
    return RunningApp{QString::number(*active), pid ? (long long)*pid : 0};
}

void X11RunningApps::activate(const RunningApp& app) {
    xcb_connection_t* c = connection();
    if (!c) return;
    bool ok = false;
    const xcb_window_t window = app.id.toUInt(&ok);
    if (!ok || window == XCB_NONE || !windowExists(c, window)) return;
    const xcb_window_t root = rootOf(c);

    // With a window manager, ask it; it decides about stacking and focus. Without one, do it ourselves.
    if (cardinal(c, root, atom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW)) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom(c, "_NET_ACTIVE_WINDOW");
        event.data.data32[0] = 2;  // from a pager-like tool: the user asked for it
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    } else {
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    }
    xcb_flush(c);
}

}  // namespace glimmet
