#include "shell/X11Window.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>
#include <cstdlib>
#include <memory>

namespace glimmet::x11 {

namespace {

xcb_connection_t* connection() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

struct MallocFree {
    void operator()(void* p) const { std::free(p); }
};

// The atoms these helpers use, all asked for together the first time one is needed: a single round trip to
// the server instead of one per name, each of which the island's first show waited for.
enum class Atom { utf8String, gtkApplicationId, kdeDesktopFile, wmState, skipTaskbar, skipPager, compositor, count };
constexpr std::array<const char*, std::size_t(Atom::count)> kAtomNames = {
    "UTF8_STRING",   "_GTK_APPLICATION_ID",        "_KDE_NET_WM_DESKTOP_FILE",
    "_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER",
    "_NET_WM_CM_S0"};

xcb_atom_t atom(xcb_connection_t* c, Atom which) {
    // Atoms belong to the server, so they are asked for again on another connection.
    static xcb_connection_t* askedOn = nullptr;
    static std::array<xcb_atom_t, kAtomNames.size()> atoms{};
    if (askedOn != c) {
        std::array<xcb_intern_atom_cookie_t, kAtomNames.size()> cookies{};
        for (std::size_t i = 0; i < kAtomNames.size(); ++i)
            cookies[i] = xcb_intern_atom(c, 0, std::uint16_t(strlen(kAtomNames[i])), kAtomNames[i]);
        for (std::size_t i = 0; i < kAtomNames.size(); ++i) {
            std::unique_ptr<xcb_intern_atom_reply_t, MallocFree> reply(xcb_intern_atom_reply(c, cookies[i], nullptr));
            atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        }
        askedOn = c;
    }
    return atoms[std::size_t(which)];
}

}  // namespace

bool available() { return connection() != nullptr; }

bool compositing() {
    xcb_connection_t* c = connection();
    if (!c) return false;
    std::unique_ptr<xcb_get_selection_owner_reply_t, MallocFree> reply(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom(c, Atom::compositor)), nullptr));
    return reply && reply->owner != XCB_NONE;
}

void setBoundingShape(QWindow* window, const QRegion& region) {
    xcb_connection_t* c = connection();
    if (!c || !window) return;
    const xcb_window_t id = xcb_window_t(window->winId());
    if (region.isEmpty()) {
        xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, id, 0, 0, XCB_NONE);
    } else {
        const double ratio = window->devicePixelRatio();
        std::vector<xcb_rectangle_t> rects;
        for (const QRect& r : region) {
            rects.push_back({std::int16_t(std::floor(r.x() * ratio)), std::int16_t(std::floor(r.y() * ratio)),
                             std::uint16_t(std::ceil(r.width() * ratio)),
                             std::uint16_t(std::ceil(r.height() * ratio))});
        }
        xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0,
                             std::uint32_t(rects.size()), rects.data());
    }
    xcb_flush(c);
}

void setDesktopFileName(QWindow* window, const QByteArray& name) {
    xcb_connection_t* c = connection();
    if (!c || !window) return;
    const xcb_window_t id = xcb_window_t(window->winId());
    const xcb_atom_t utf8 = atom(c, Atom::utf8String);
    for (const Atom property : {Atom::gtkApplicationId, Atom::kdeDesktopFile}) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, property), utf8, 8, std::uint32_t(name.size()),
                            name.constData());
    }
    xcb_flush(c);
}

void setInputShape(QWindow* window, const QRect& region) {
    xcb_connection_t* c = connection();
    if (!c || !window) return;
    const double ratio = window->devicePixelRatio();
    const QRect device(int(std::floor(region.x() * ratio)), int(std::floor(region.y() * ratio)),
                       int(std::ceil(region.width() * ratio)), int(std::ceil(region.height() * ratio)));
    const xcb_rectangle_t rect{std::int16_t(device.x()), std::int16_t(device.y()), std::uint16_t(device.width()),
                               std::uint16_t(device.height())};
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
                         xcb_window_t(window->winId()), 0, 0, region.isEmpty() ? 0 : 1, &rect);
    xcb_flush(c);
}

void skipTaskbar(QWindow* window) {
    xcb_connection_t* c = connection();
    if (!c || !window) return;
    const xcb_window_t id = xcb_window_t(window->winId());
    const xcb_atom_t state = atom(c, Atom::wmState);
    const xcb_atom_t wanted[] = {atom(c, Atom::skipTaskbar), atom(c, Atom::skipPager)};

    // Before the window is mapped the state is a plain property; afterwards the window manager owns it and
    // is asked by a client message.
    if (!window->isVisible()) {
        std::unique_ptr<xcb_get_property_reply_t, MallocFree> reply(
            xcb_get_property_reply(c, xcb_get_property(c, 0, id, state, XCB_ATOM_ATOM, 0, 64), nullptr));
        std::vector<xcb_atom_t> atoms;
        if (reply && reply->format == 32) {
            const auto* existing = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
            atoms.assign(existing, existing + xcb_get_property_value_length(reply.get()) / 4);
        }
        for (xcb_atom_t a : wanted) {
            if (std::find(atoms.begin(), atoms.end(), a) == atoms.end()) atoms.push_back(a);
        }
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32, std::uint32_t(atoms.size()),
                            atoms.data());
    } else {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = state;
        event.data.data32[0] = 1;  // add
        event.data.data32[1] = wanted[0];
        event.data.data32[2] = wanted[1];
        event.data.data32[3] = 1;  // from a normal application
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    }
    xcb_flush(c);
}

}  // namespace glimmet::x11
