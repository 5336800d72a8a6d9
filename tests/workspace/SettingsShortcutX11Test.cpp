/*
 * Presses the settings shortcut on a real X display and follows it from the island to the window
 * it opens. The window is found among the application's top-level widgets, since the test holds no
 * pointer to it.
 */
#include "settings/GeneralSettingsPane.h"
#include "shell/SettingsWindow.h"
#include "shell/StudioRequests.h"
#include "shell/X11WorkspaceHarness.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QProcess>

#include <gtest/gtest.h>

using namespace glimmet;

// With the island up and its real workspace in front, Ctrl+comma opens the one settings window at General.
TEST(SettingsShortcutX11, ControlCommaOpensSettingsAtGeneral) {
    X11WorkspaceHarness h;
    // Has to exist before the key is sent, as it stands between the studio and the settings
    // window.
    StudioRequests requests(*h.studio, [](const QString&) { return true; });
    ASSERT_TRUE(h.showWorkspace());

    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+comma")}), 0);
    SettingsWindow* window = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* settings = qobject_cast<SettingsWindow*>(top); settings && settings->isVisible())
                    window = settings;
            return window != nullptr;
        },
        5000));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Settings"));
    EXPECT_EQ(window->section(), SettingsSection::general);
    EXPECT_TRUE(qobject_cast<GeneralSettingsPane*>(window->pane()));
    // Opening settings puts the island away.
    EXPECT_TRUE(waitUntil([&] { return !h.shell->isVisible(); }, 5000));
}
