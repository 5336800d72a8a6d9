#include "StudioHarness.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace glimmet;

TEST(StudioLifecycle, TheFirstShowBuildsTheIslandAndStartsTheHotKeyAndTheDevices) {
    StudioHarness h;
    EXPECT_FALSE(h.studio->opened());
    h.studio->show();
    EXPECT_TRUE(h.studio->opened());
    EXPECT_TRUE(h.shell->built);
    EXPECT_TRUE(h.shell->visible);
    EXPECT_EQ(h.hotKeys->installed, (QPair<unsigned, unsigned>{49, 0x800}));
    EXPECT_TRUE(h.usb->monitoring);
    EXPECT_TRUE(h.phone->calls.contains(QStringLiteral("listen")));
    EXPECT_TRUE(h.studio->devBoost().refreshing());
    waitUntil([&] { return !h.studio->devBoost().refreshing(); }, 10000);

    // The hot key toggles the island.
    h.hotKeys->press();
    EXPECT_FALSE(h.shell->visible);
    h.hotKeys->press();
    EXPECT_TRUE(h.shell->visible);
    EXPECT_EQ(h.hotKeys->attempts.size(), 1);
}

TEST(StudioLifecycle, ARefusedHotKeyAtTheFirstAttachOnlySetsTheIssue) {
    StudioHarness h;
    h.hotKeys->refuse = true;
    h.studio->ensureIslandPanel();
    EXPECT_TRUE(h.studio->opened());
    EXPECT_TRUE(h.shell->visible);
    EXPECT_EQ(h.studio->shortcutIssue(), QStringLiteral("⌥Space is in use. Choose another shortcut."));
    EXPECT_TRUE(h.usb->monitoring);
    waitUntil([&] { return !h.studio->devBoost().refreshing(); }, 10000);
}

TEST(StudioLifecycle, EnsuringTheIslandTwiceAttachesOnce) {
    StudioHarness h;
    h.studio->ensureIslandPanel();
    h.studio->ensureIslandPanel();
    EXPECT_EQ(h.hotKeys->attempts.size(), 1);
    EXPECT_EQ(h.shell->orderInCalls, 1);
    waitUntil([&] { return !h.studio->devBoost().refreshing(); }, 10000);
}

TEST(StudioLifecycle, TheWorkspaceLayoutBecomesTheIslandSize) {
    StudioHarness h;
    QSignalSpy spy(h.studio.get(), &Studio::islandSizeChanged);
    h.studio->updateIslandGeometry(IslandLayout{QSizeF(500, 300), 26, 0, 58, 0});
    h.studio->updateIslandGeometry(IslandLayout{QSizeF(500, 300), 20, 0, 64, 0});
    EXPECT_EQ(h.studio->islandSize(), QSizeF(500, 300));
    EXPECT_EQ(spy.count(), 1);
}

TEST(StudioLifecycle, QuittingWhenIdleEndsTheSessionAndAsksTheAppToExit) {
    StudioHarness h;
    QSignalSpy terminate(h.studio.get(), &Studio::terminateRequested);
    h.usb->monitoring = true;
    h.studio->quit();
    EXPECT_EQ(terminate.count(), 1);
    EXPECT_FALSE(h.usb->monitoring);
    EXPECT_TRUE(h.phone->calls.contains(QStringLiteral("end")));
}

TEST(StudioLifecycle, QuittingWhileACaptureIsBusyWaitsForTheAnswer) {
    StudioHarness h;
    QSignalSpy terminate(h.studio.get(), &Studio::terminateRequested);
    h.phone->become(WirelessPhase::starting);
    ASSERT_TRUE(h.studio->busy());
    h.studio->quit();
    EXPECT_EQ(terminate.count(), 0);
    EXPECT_FALSE(h.phone->calls.contains(QStringLiteral("end")));
}
