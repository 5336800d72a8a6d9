/*
 * Tests the global hot key by grabbing chords on a real X display and pressing them with xdotool.
 * The fixture counts calls of the registrar's callback, and fires() compares that count before and
 * after a press. OtherClient is a second connection that competes for the same keys. It either
 * holds a chord first, to force a refusal, or grabs one afterwards, to prove that the registrar
 * has let go of it.
 */
#include "shell/X11HotKeyRegistrar.h"

#include "support/QtWait.h"

#include <QProcess>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace glimmet;

// Runs on the private X server of tests/support/with-xvfb.sh.

namespace {

// Key positions as the registrar takes them, not X keysyms or keycodes: K is 40 here, while
// OtherClient::grab is given 'k'.
constexpr unsigned kSpace = 49;
constexpr unsigned kK = 40;
// ⌘ is Ctrl on Linux.
constexpr unsigned kCommand = 0x100, kOption = 0x800, kShift = 0x200;

void key(const QString& combination) {
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), combination}), 0);
}

struct XcbDisconnect {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};

// Another program on the same display that holds a key combination.
class OtherClient {
public:
    OtherClient() : m_connection(xcb_connect(nullptr, nullptr)) {}

    bool grab(std::uint32_t keysym, std::uint16_t modifiers) {
        xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(m_connection.get());
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
        const xcb_keycode_t code = codes ? codes[0] : 0;
        std::free(codes);
        xcb_key_symbols_free(symbols);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection.get())).data->root;
        // The server refuses a grab that another client already holds, and the checked request
        // waits for that answer.
        xcb_generic_error_t* error =
            xcb_request_check(m_connection.get(), xcb_grab_key_checked(m_connection.get(), 1, root, modifiers, code,
                                                                       XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        std::free(error);
        return code != 0 && !error;
    }

private:
    // Closing the connection releases its grabs, so a chord held here is free again once the
    // object goes out of scope.
    std::unique_ptr<xcb_connection_t, XcbDisconnect> m_connection;
};

class X11HotKeyRegistrarTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp skips the test body, so without a display the key presses are
        // never tried.
        ASSERT_TRUE(registrar.hasDisplay()) << "needs an X display";
        registrar.setInvoke([this] { ++presses; });
    }

    // Presses the combination and tells whether the hot key fired.
    bool fires(const QString& combination) {
        // Compares with the count before the press, so fires() can be called several times in one
        // test. A chord that does not fire costs the full 1500 ms, while one that does returns as
        // soon as the callback has run.
        const int before = presses;
        key(combination);
        if (waitUntil([&] { return presses > before; }, 1500)) return true;
        return false;
    }

    X11HotKeyRegistrar registrar;
    int presses = 0;
};

}  // namespace

TEST_F(X11HotKeyRegistrarTest, AltSpaceReachesTheRegistrar) {
    ASSERT_TRUE(registrar.install(kSpace, kOption));
    EXPECT_TRUE(fires(QStringLiteral("alt+space")));
    // The modifiers must match exactly: Space with no modifier does not fire, and neither does
    // Alt+Space with Ctrl added.
    EXPECT_FALSE(fires(QStringLiteral("space")));
    EXPECT_FALSE(fires(QStringLiteral("ctrl+alt+space")));
}

TEST_F(X11HotKeyRegistrarTest, WorksWithCapsLockOrNumLockOn) {
    ASSERT_TRUE(registrar.install(kSpace, kOption));
    // X counts a lock that is on as a further modifier, and a grab matches only its exact
    // modifiers. Alt+Space alone would therefore stop working with CapsLock on unless that variant
    // is grabbed too.
    for (const QString& lock : {QStringLiteral("Caps_Lock"), QStringLiteral("Num_Lock")}) {
        key(lock);
        const bool fired = fires(QStringLiteral("alt+space"));
        // Switches the lock off again before the result is checked. The lock state belongs to the
        // server and would otherwise carry over into the next round and later tests.
        key(lock);
        EXPECT_TRUE(fired) << lock.toStdString();
    }
}

TEST_F(X11HotKeyRegistrarTest, ReplacingAChordReleasesTheOldOne) {
    ASSERT_TRUE(registrar.install(kSpace, kOption));
    ASSERT_TRUE(registrar.install(kK, kCommand | kShift));
    EXPECT_TRUE(fires(QStringLiteral("ctrl+shift+k")));
    EXPECT_FALSE(fires(QStringLiteral("alt+space")));
    // The old one is free again for another program.
    OtherClient other;
    // 0x20 is the keysym of Space and mask 1 is Alt. The grab succeeds only if the registrar has
    // given up the old chord on the server, which a silent callback alone would not prove.
    EXPECT_TRUE(other.grab(0x20, XCB_MOD_MASK_1));
}

TEST_F(X11HotKeyRegistrarTest, AChordHeldByAnotherProgramIsRefusedAndTheOldOneKeepsWorking) {
    OtherClient other;
    ASSERT_TRUE(other.grab('k', XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1));
    ASSERT_TRUE(registrar.install(kSpace, kOption));
    // The refused install must leave the chord from the line above in force, so the old grabs may
    // be released only once the new ones have succeeded.
    EXPECT_FALSE(registrar.install(kK, kCommand | kOption));
    EXPECT_TRUE(fires(QStringLiteral("alt+space")));
}

TEST_F(X11HotKeyRegistrarTest, AVariantHeldByAnotherProgramIsRefusedWithoutLeavingGrabsBehind) {
    OtherClient other;
    // Only the CapsLock variant is taken; the plain one must not stay grabbed by the refused install.
    ASSERT_TRUE(other.grab('k', XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_LOCK));
    // Plain Ctrl+K is free, but the CapsLock variant is not, so the install as a whole has to
    // fail.
    EXPECT_FALSE(registrar.install(kK, kCommand));
    OtherClient third;
    // Plain Ctrl+K does not clash with the CapsLock variant held by the first client, so only a
    // grab left behind by the registrar could make this fail.
    EXPECT_TRUE(third.grab('k', XCB_MOD_MASK_CONTROL));
}

TEST_F(X11HotKeyRegistrarTest, AKeyWithoutAnXKeyIsRefused) {
    ASSERT_TRUE(registrar.install(kSpace, kOption));
    // A position that maps to no key fails like a chord already taken: the call returns false and
    // the earlier Alt+Space stays installed.
    EXPECT_FALSE(registrar.install(10, kOption));  // no such key position
    EXPECT_TRUE(fires(QStringLiteral("alt+space")));
}
