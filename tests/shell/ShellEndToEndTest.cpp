#include "shell/X11StudioHarness.h"

#include <QProcess>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace glimmet;

namespace {

void key(const QString& combination) {
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), combination}), 0);
}

class ShellEndToEnd : public ::testing::Test, protected X11StudioHarness {};

}  // namespace

TEST_F(ShellEndToEnd, AltSpaceShowsAndHidesTheIsland) {
    studio->ensureIslandPanel();
    ASSERT_TRUE(shell->isVisible());
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    EXPECT_EQ(studio->shortcutIssue(), QString());
    EXPECT_EQ(studio->barSprings().header(), 58.0);

    key(QStringLiteral("alt+space"));
    ASSERT_TRUE(waitUntil([&] { return !shell->isVisible(); }, 5000));
    key(QStringLiteral("alt+space"));
    ASSERT_TRUE(waitUntil([&] { return shell->isVisible() && settled(); }, 5000));
    EXPECT_EQ(shell->window()->geometry(), QRect(198, 14, 1044, 900));
}

TEST_F(ShellEndToEnd, AChordAnotherProgramHoldsIsRefusedWithTheIssueText) {
    // Another program takes Control-Option-K first.
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(other);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, 'k');
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    xcb_generic_error_t* error =
        xcb_request_check(other, xcb_grab_key_checked(other, 1, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, codes[0],
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    ASSERT_EQ(error, nullptr);
    std::free(codes);
    xcb_key_symbols_free(symbols);

    studio->ensureIslandPanel();
    studio->registerChord(Chord{40, Chord::kControl | Chord::kOption, QStringLiteral("⌃⌥K")});
    EXPECT_EQ(studio->shortcutIssue(), QStringLiteral("⌃⌥K is in use. Choose another shortcut."));
    EXPECT_EQ(studio->chord(), Chord::defaultChord());

    // The old shortcut still works.
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    key(QStringLiteral("alt+space"));
    EXPECT_TRUE(waitUntil([&] { return !shell->isVisible(); }, 5000));
    xcb_disconnect(other);
}

TEST_F(ShellEndToEnd, ANewChordReplacesTheOldOneAndIsStored) {
    studio->ensureIslandPanel();
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    const Chord chord{35, Chord::kControl | Chord::kShift, QStringLiteral("⌃⇧P")};
    studio->registerChord(chord);
    EXPECT_EQ(studio->shortcutIssue(), QString());
    EXPECT_EQ(studio->chord(), chord);
    EXPECT_EQ(Chord::fromJson(defaults.value(Studio::kOpenShortcutKey)), chord);

    key(QStringLiteral("alt+space"));
    spinFor(500);
    EXPECT_TRUE(shell->isVisible());
    key(QStringLiteral("ctrl+shift+p"));
    EXPECT_TRUE(waitUntil([&] { return !shell->isVisible(); }, 5000));
}
