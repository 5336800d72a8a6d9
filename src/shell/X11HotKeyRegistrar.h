#pragma once

#include "platform/HotKeyRegistrar.h"

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>

struct xcb_connection_t;

namespace glimmet {

// The global hot key on X11: a passive key grab on the root window, in four variants so the key also
// works with NumLock or CapsLock on, and a native event filter that turns the grabbed key press into the
// invoke call. Uses the application's own X connection; without one (another platform, no display)
// every installation fails.
class X11HotKeyRegistrar final : public QObject, public HotKeyRegistrar, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit X11HotKeyRegistrar(QObject* parent = nullptr);
    ~X11HotKeyRegistrar() override;

    void setInvoke(std::function<void()> invoke) override { m_invoke = std::move(invoke); }
    bool install(unsigned keyCode, unsigned modifiers) override;

    bool hasDisplay() const { return m_connection != nullptr; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // The X keysym of a stored virtual key code, or none for a key X cannot grab by name.
    static std::optional<std::uint32_t> keysymForKeyCode(unsigned keyCode);
    // The X modifier mask of a stored modifier mask (command is Ctrl, control the Super key).
    static std::uint16_t x11Modifiers(unsigned modifiers);

private:
    struct Grab {
        std::uint8_t keycode = 0;
        std::uint16_t modifiers = 0;
        bool operator==(const Grab&) const = default;
    };
    // Grabs all lock variants of the combination; on any refusal releases what it took and returns false.
    bool grab(const Grab& grab);
    void ungrab(const Grab& grab);
    std::optional<std::uint8_t> keycodeFor(std::uint32_t keysym) const;
    std::uint16_t numLockMask() const;

    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_root = 0;
    std::uint16_t m_numLock = 0;
    std::optional<Grab> m_current;
    std::function<void()> m_invoke;
};

}  // namespace glimmet
