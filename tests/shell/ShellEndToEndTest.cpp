/*
 * Drives the island with real key presses sent through the X server, so the global key grab, the
 * studio and the window are tested together. A test first asks for the island panel and waits
 * until it has settled, then sends keys with xdotool and watches whether the shell is visible.
 * Chords are registered through the studio, which reports a refusal as issue text and keeps the
 * chord it had. The last test covers the opposite route, where an open menu must get the keys
 * before the island does.
 */
#include "shell/AppShell.h"
#include "shell/X11StudioHarness.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QProcess>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace glimmet;

namespace {

void key(const QString& combination) {
    // Waits for xdotool to exit, so the key has been sent when this returns. The event loop does
    // not run meanwhile, so the app reacts only in the waitUntil or spinFor that follows each
    // call.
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
    // Visible alone is not enough here: the geometry below is compared exactly, so the island must
    // also have settled.
    ASSERT_TRUE(waitUntil([&] { return shell->isVisible() && settled(); }, 5000));
    EXPECT_EQ(shell->window()->geometry(), QRect(198, 14, 1044, 900));
}

TEST_F(ShellEndToEnd, AChordAnotherProgramHoldsIsRefusedWithTheIssueText) {
    // Another program takes Ctrl-Alt-K (⌥⌘K) first.
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    // X grabs work on keycodes, which depend on the keyboard map, so the keysym 'k' has to be
    // looked up first.
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(other);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, 'k');
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    // The checked request waits for the server's answer, so a null error means the other client
    // already holds the combination when the studio tries to take it.
    xcb_generic_error_t* error =
        xcb_request_check(other, xcb_grab_key_checked(other, 1, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, codes[0],
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    ASSERT_EQ(error, nullptr);
    std::free(codes);
    xcb_key_symbols_free(symbols);

    studio->ensureIslandPanel();
    // Command maps to Ctrl and Option to Alt, so this asks for the very combination grabbed above.
    // The issue text names it as Ctrl+Alt+K, not by the symbols in the chord's label.
    studio->registerChord(Chord{40, Chord::kCommand | Chord::kOption, QStringLiteral("⌥⌘K")});
    EXPECT_EQ(studio->shortcutIssue(), QStringLiteral("Ctrl+Alt+K is in use. Choose another shortcut."));
    // A refused chord must not replace the current one, either in what the studio reports or in
    // what the keyboard does, which the key press below confirms.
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
    const Chord chord{35, Chord::kCommand | Chord::kShift, QStringLiteral("⇧⌘P")};
    studio->registerChord(chord);
    EXPECT_EQ(studio->shortcutIssue(), QString());
    EXPECT_EQ(studio->chord(), chord);
    // Reads the stored JSON back from the defaults, which shows that the new chord was saved and
    // not just put to use.
    EXPECT_EQ(Chord::fromJson(defaults.value(Studio::kOpenShortcutKey)), chord);

    key(QStringLiteral("alt+space"));
    // Nothing happening cannot be waited for, so the old chord gets a fixed half second in which
    // it would have hidden the island.
    spinFor(500);
    EXPECT_TRUE(shell->isVisible());
    key(QStringLiteral("ctrl+shift+p"));
    EXPECT_TRUE(waitUntil([&] { return !shell->isVisible(); }, 5000));
}

// ⌘ is Ctrl and ⌃ the Super key, for the global chord as in the island.
TEST_F(ShellEndToEnd, AControlChordIsHeldWithTheSuperKey) {
    studio->ensureIslandPanel();
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    // Position 35 with Shift is the same key as in the test above. Only Control takes the place of
    // Command, so Ctrl+Shift+P must do nothing and Super+Shift+P must work.
    studio->registerChord(Chord{35, Chord::kControl | Chord::kShift, QStringLiteral("⌃⇧P")});
    ASSERT_EQ(studio->shortcutIssue(), QString());
    key(QStringLiteral("ctrl+shift+p"));
    spinFor(500);
    EXPECT_TRUE(shell->isVisible());
    key(QStringLiteral("super+shift+p"));
    EXPECT_TRUE(waitUntil([&] { return !shell->isVisible(); }, 5000));
}

// A menu open over the island owns the keys: Escape closes it and leaves the island up, and Return
// runs its highlighted row.
TEST_F(ShellEndToEnd, AMenuOverTheIslandTakesTheKeysFirst) {
    AppShell app(*studio);
    studio->ensureIslandPanel();
    ASSERT_TRUE(waitUntil([&] { return settled() && shell->isKey(); }, 5000));
    QMenu menu;
    bool ran = false;
    QObject::connect(menu.addAction(QStringLiteral("Row")), &QAction::triggered, [&] { ran = true; });
    const QPoint inside = shell->window()->geometry().center();
    // popup() returns at once, unlike exec(), so the test can go on to send keys. It waits until
    // the menu is the active popup, because a key sent earlier could reach the island instead.
    const auto open = [&] {
        menu.popup(inside);
        return waitUntil([&] { return QApplication::activePopupWidget() == &menu; }, 5000);
    };

    ASSERT_TRUE(open());
    key(QStringLiteral("Escape"));
    ASSERT_TRUE(waitUntil([&] { return !menu.isVisible(); }, 5000));
    // Gives an Escape that also got through to the island time to hide it before the check.
    spinFor(300);
    EXPECT_TRUE(shell->isVisible());

    ASSERT_TRUE(open());
    // The menu opens with no row highlighted, and Return needs one, so Down comes first and its
    // effect is awaited.
    key(QStringLiteral("Down"));
    ASSERT_TRUE(waitUntil([&] { return menu.activeAction() != nullptr; }, 5000));
    key(QStringLiteral("Return"));
    EXPECT_TRUE(waitUntil([&] { return ran; }, 5000));
    EXPECT_FALSE(menu.isVisible());
    EXPECT_TRUE(shell->isVisible());
}
