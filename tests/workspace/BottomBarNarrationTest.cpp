#include "workspace/CaptureStackDock.h"
#include "workspace/IslandScene.h"
#include "workspace/SpringBottomBar.h"

#include "support/QtWait.h"

#include <QAccessible>

#include <gtest/gtest.h>

using namespace glimmet;

// Assistive technology leaves the dock out while a narration runs, as the pointer does (here the island drops the
// dock's band for the take altogether), and finds it again once the take is discarded.
TEST(BottomBarNarration, TheDockIsLeftOutOfAccessibilityWhileNarrating) {
    test::IslandScene scene;
    StudioHarness& h = scene.h;
    h.studio->open(h.shelf().add(h.png(QStringLiteral("tall.png"), {300, 640}), std::nullopt, ThoughtBucket::draft),
                   false, 0);
    // The band open, as the island shell leaves it.
    h.studio->barSprings().setDock(78);
    scene.render();
    scene.animator.run(2);
    auto* bar = scene.find<SpringBottomBar>();
    ASSERT_TRUE(bar);
    const auto reachable = [&] {
        CaptureStackDock* dock = bar->dock();
        QAccessibleInterface* seen = dock ? QAccessible::queryAccessibleInterface(dock) : nullptr;
        return seen && !seen->state().invisible;
    };
    EXPECT_TRUE(reachable());

    h.studio->action("n");
    ASSERT_TRUE(h.studio->isNarrating());
    scene.render();
    scene.animator.run(2);
    EXPECT_FALSE(reachable());
    EXPECT_TRUE(!bar->dock() || bar->dock()->testAttribute(Qt::WA_TransparentForMouseEvents) ||
                bar->dock()->isHidden());

    h.studio->action("escape");
    ASSERT_TRUE(waitUntil([&] { return !h.studio->isNarrating(); }, 10000));
    scene.render();
    scene.animator.run(2);
    EXPECT_TRUE(reachable());
}
