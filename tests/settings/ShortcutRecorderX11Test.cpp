#include "settings/GeneralSettingsPane.h"
#include "settings/ShortcutRecorderButton.h"
#include "shell/X11StudioHarness.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace glimmet;

// The General pane and the controller on a private X server with a window manager
// (tests/support/with-xvfb-wm.sh): the keys come from xdotool as from a keyboard.

namespace {

bool xdotool(const QStringList& arguments) { return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0; }

class ShortcutRecorderX11 : public ::testing::Test, protected X11StudioHarness {
protected:
    // The island comes up once and goes away by ⌥Space; then the pane waits in front for a chord.
    void SetUp() override {
        studio->ensureIslandPanel();
        ASSERT_TRUE(waitUntil([&] { return shell->isVisible() && settled(); }, 10000));
        ASSERT_TRUE(xdotool({"key", "alt+space"}));
        ASSERT_TRUE(waitUntil([&] { return !shell->isVisible(); }, 5000));
        pane.setWindowTitle(QStringLiteral("Settings"));
        pane.resize(620, 700);
        pane.show();
        ASSERT_TRUE(xdotool({"windowactivate", "--sync", QString::number(pane.winId())}));
        ASSERT_TRUE(waitUntil([&] { return pane.isActiveWindow(); }, 5000));
    }

    // Clicks the recorder and presses the keys.
    void record(const QString& keys) {
        ShortcutRecorderButton* button = pane.recorderButton();
        ASSERT_TRUE(waitUntil([&] { return button->isVisible(); }));
        const QPoint centre = button->mapToGlobal(button->rect().center());
        ASSERT_TRUE(
            xdotool({"mousemove", "--sync", QString::number(centre.x()), QString::number(centre.y()), "click", "1"}));
        ASSERT_TRUE(waitUntil([&] { return pane.recordingShortcut(); }, 5000));
        ASSERT_TRUE(xdotool({"key", keys}));
        ASSERT_TRUE(waitUntil([&] { return !pane.recordingShortcut(); }, 5000));
    }

    // The keys show the island, the old chord does nothing, and the keys hide it again.
    void expectToggles(const QString& keys) {
        ASSERT_TRUE(xdotool({"key", keys}));
        ASSERT_TRUE(waitUntil([&] { return shell->isVisible() && settled(); }, 5000));
        ASSERT_TRUE(xdotool({"key", "alt+space"}));
        spinFor(500);
        EXPECT_TRUE(shell->isVisible());
        ASSERT_TRUE(xdotool({"key", keys}));
        EXPECT_TRUE(waitUntil([&] { return !shell->isVisible(); }, 5000));
    }

    GeneralSettingsPane pane{*studio};
};

}  // namespace

TEST_F(ShortcutRecorderX11, ARecordedChordBecomesTheHotKey) {
    record(QStringLiteral("alt+k"));
    EXPECT_EQ(studio->chord(), (Chord{40, Chord::kOption, QStringLiteral("⌥K")}));
    EXPECT_EQ(studio->shortcutIssue(), QString());
    EXPECT_EQ(pane.recorderButton()->label(), QStringLiteral("Alt+K"));
    expectToggles(QStringLiteral("alt+k"));
}

TEST_F(ShortcutRecorderX11, CtrlIsCommandForTheRecorderAndTheHotKey) {
    record(QStringLiteral("ctrl+shift+k"));
    EXPECT_EQ(studio->chord(), (Chord{40, 0x300, QStringLiteral("⇧⌘K")}));
    expectToggles(QStringLiteral("ctrl+shift+k"));
}
