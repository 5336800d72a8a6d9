#include "shell/X11HotKeyRegistrar.h"

#include "platform/KeyCodes.h"

#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <memory>

namespace glimmet {

namespace {

constexpr std::uint32_t kNumLockKeysym = 0xff7f;
constexpr std::uint16_t kModifierBits = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_LOCK | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 |
                                        XCB_MOD_MASK_2 | XCB_MOD_MASK_3 | XCB_MOD_MASK_4 | XCB_MOD_MASK_5;

struct KeySymbolsFree {
    void operator()(xcb_key_symbols_t* symbols) const { xcb_key_symbols_free(symbols); }
};
struct MallocFree {
    void operator()(void* p) const { std::free(p); }
};

// Keys outside Latin-1 that have a key code of their own.
std::optional<std::uint32_t> specialKeysym(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Return: return 0xff0d;
        case Qt::Key_Tab: return 0xff09;
        case Qt::Key_Backspace: return 0xff08;
        case Qt::Key_Escape: return 0xff1b;
        case Qt::Key_Enter: return 0xff8d;
        case Qt::Key_Delete: return 0xffff;
        case Qt::Key_Home: return 0xff50;
        case Qt::Key_End: return 0xff57;
        case Qt::Key_PageUp: return 0xff55;
        case Qt::Key_PageDown: return 0xff56;
        case Qt::Key_Left: return 0xff51;
        case Qt::Key_Up: return 0xff52;
        case Qt::Key_Right: return 0xff53;
        case Qt::Key_Down: return 0xff54;
        default: break;
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F35) return 0xffbe + std::uint32_t(qtKey - Qt::Key_F1);
    return std::nullopt;
}

}  // namespace

X11HotKeyRegistrar::X11HotKeyRegistrar(QObject* parent) : QObject(parent) {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return;
    m_connection = x11->connection();
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    if (!screens.rem) {
        m_connection = nullptr;
        return;
    }
    m_root = screens.data->root;
    m_numLock = numLockMask();
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11HotKeyRegistrar::~X11HotKeyRegistrar() {
    if (!m_connection) return;
    QCoreApplication::instance()->removeNativeEventFilter(this);
    if (m_current) {
        ungrab(*m_current);
        xcb_flush(m_connection);
    }
}

std::optional<std::uint32_t> X11HotKeyRegistrar::keysymForKeyCode(unsigned keyCode) {
    const std::optional<int> qtKey = qtKeyForVirtualKeyCode(int(keyCode));
    if (!qtKey) return std::nullopt;
    if (*qtKey >= Qt::Key_A && *qtKey <= Qt::Key_Z) return std::uint32_t(*qtKey - Qt::Key_A + 'a');
    if (*qtKey >= Qt::Key_Space && *qtKey <= Qt::Key_ydiaeresis) return std::uint32_t(*qtKey);
    return specialKeysym(*qtKey);
}

std::uint16_t X11HotKeyRegistrar::x11Modifiers(unsigned modifiers) {
    std::uint16_t mask = 0;
    // ⌘ is Ctrl and ⌃ is Super here, as in the island's key table.
    if (modifiers & 0x1000) mask |= XCB_MOD_MASK_4;
    if (modifiers & 0x800) mask |= XCB_MOD_MASK_1;
    if (modifiers & 0x200) mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & 0x100) mask |= XCB_MOD_MASK_CONTROL;
    return mask;
}

bool X11HotKeyRegistrar::install(unsigned keyCode, unsigned modifiers) {
    if (!m_connection) return false;
    const std::optional<std::uint32_t> keysym = keysymForKeyCode(keyCode);
    if (!keysym) return false;
    const std::optional<std::uint8_t> keycode = keycodeFor(*keysym);
    if (!keycode) return false;

    const Grab wanted{*keycode, x11Modifiers(modifiers)};
    if (m_current == wanted) return true;
    if (!grab(wanted)) return false;
    if (m_current) ungrab(*m_current);
    m_current = wanted;
    xcb_flush(m_connection);
    return true;
}

bool X11HotKeyRegistrar::grab(const Grab& grab) {
    const std::uint16_t variants[] = {0, XCB_MOD_MASK_LOCK, m_numLock, std::uint16_t(XCB_MOD_MASK_LOCK | m_numLock)};
    QList<std::uint16_t> taken;
    bool refused = false;
    for (std::uint16_t variant : variants) {
        const std::uint16_t mask = grab.modifiers | variant;
        if (taken.contains(mask)) continue;
        const xcb_void_cookie_t cookie =
            xcb_grab_key_checked(m_connection, 1, m_root, mask, grab.keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        std::unique_ptr<xcb_generic_error_t, MallocFree> error(xcb_request_check(m_connection, cookie));
        if (error) {
            refused = true;
            break;
        }
        taken.append(mask);
    }
    if (!refused) return true;
    for (std::uint16_t mask : taken) xcb_ungrab_key(m_connection, grab.keycode, m_root, mask);
    xcb_flush(m_connection);
    return false;
}

void X11HotKeyRegistrar::ungrab(const Grab& grab) {
    const std::uint16_t variants[] = {0, XCB_MOD_MASK_LOCK, m_numLock, std::uint16_t(XCB_MOD_MASK_LOCK | m_numLock)};
    for (std::uint16_t variant : variants) {
        xcb_ungrab_key(m_connection, grab.keycode, m_root, grab.modifiers | variant);
    }
}

std::optional<std::uint8_t> X11HotKeyRegistrar::keycodeFor(std::uint32_t keysym) const {
    std::unique_ptr<xcb_key_symbols_t, KeySymbolsFree> symbols(xcb_key_symbols_alloc(m_connection));
    if (!symbols) return std::nullopt;
    std::unique_ptr<xcb_keycode_t, MallocFree> codes(xcb_key_symbols_get_keycode(symbols.get(), keysym));
    if (!codes || codes.get()[0] == XCB_NO_SYMBOL) return std::nullopt;
    return codes.get()[0];
}

std::uint16_t X11HotKeyRegistrar::numLockMask() const {
    const std::optional<std::uint8_t> numLock = keycodeFor(kNumLockKeysym);
    if (!numLock) return XCB_MOD_MASK_2;
    std::unique_ptr<xcb_get_modifier_mapping_reply_t, MallocFree> reply(
        xcb_get_modifier_mapping_reply(m_connection, xcb_get_modifier_mapping(m_connection), nullptr));
    if (!reply) return XCB_MOD_MASK_2;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply.get());
    const int perModifier = reply->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            if (codes[modifier * perModifier + i] == *numLock) return std::uint16_t(1u << modifier);
        }
    }
    return XCB_MOD_MASK_2;
}

bool X11HotKeyRegistrar::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (!m_current || eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS) return false;
    const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
    const std::uint16_t held = press->state & kModifierBits & ~(XCB_MOD_MASK_LOCK | m_numLock);
    if (press->event != m_root || press->detail != m_current->keycode || held != m_current->modifiers) return false;
    // Out of the event filter first: what the press does may open windows or run an event loop.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_invoke) m_invoke();
        },
        Qt::QueuedConnection);
    return true;
}

}  // namespace glimmet
