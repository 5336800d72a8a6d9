/*
 * Checks what happens when the studio asks for something outside the island: opening Settings at a
 * pane or showing the captures folder. The fixture ties a StudioRequests to the harness's studio,
 * so the tests call the studio and look at the window or folder that results.
 */
#include "shell/StudioRequests.h"

#include "studio/StudioHarness.h"

#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

class StudioRequestsTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse. The requests object uses the
    // studio and writes to the list, so it has to come last.
    StudioHarness h;
    QStringList opened;
    // Stands in for the desktop's folder opener: it records the path and reports success, so no
    // file manager starts during the test.
    StudioRequests requests{*h.studio, [this](const QString& folder) {
                                opened << folder;
                                return true;
                            }};
};

}  // namespace

TEST_F(StudioRequestsTest, SettingsOpenOneWindowAtThePaneAfterTheIslandHides) {
    h.studio->ensureIslandPanel();
    ASSERT_TRUE(h.shell->isVisible());
    h.studio->openSettings(QStringLiteral("general"));
    EXPECT_FALSE(h.shell->isVisible());
    SettingsWindow* window = requests.settingsWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->section(), SettingsSection::general);

    h.studio->openSettings(QStringLiteral("shortcuts"));
    // The same pointer shows that a second request reuses the window and moves it to the new
    // section instead of opening another.
    EXPECT_EQ(requests.settingsWindow(), window);
    EXPECT_EQ(window->section(), SettingsSection::shortcuts);

    // Closed, the window is kept and comes back at the pane asked for.
    window->close();
    h.studio->openSettings(QStringLiteral("storage"));
    EXPECT_EQ(requests.settingsWindow(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->section(), SettingsSection::storage);

    // A pane name it does not know opens General.
    h.studio->openSettings(QStringLiteral("../../etc"));
    EXPECT_EQ(window->section(), SettingsSection::general);
}

TEST_F(StudioRequestsTest, ShowInFinderWithNothingChosenOpensTheCapturesFolder) {
    // Starts without the captures folder, so the request has to cope with a missing one.
    QDir(h.captures).removeRecursively();
    // The spy must be connected before the request, or it would miss a signal sent during the
    // call.
    QSignalSpy revealed(&requests.reveal(), &DesktopFileReveal::revealed);
    h.studio->revealInFinder();
    EXPECT_EQ(revealed.count(), 1);
    EXPECT_EQ(opened, QStringList{h.shelf().root()});
    EXPECT_TRUE(QDir(h.shelf().root()).exists());
}
