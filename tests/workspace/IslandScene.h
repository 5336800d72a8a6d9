#pragma once

#include "workspace/SpringStack.h"
#include "workspace/Workspace.h"
#include "workspace/WorkspacePicture.h"

#include "kit/AnimatedValue.h"
#include "kit/KitFont.h"
#include "studio/StudioHarness.h"
#include "support/KeptPicture.h"
#include "support/SteppedAnimator.h"


#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace glimmet::test {

// The island's root view over a controller on a real store, on a laptop-sized screen, animating on a clock
// the test steps. With `reduceMotion` every change lands at once.
struct IslandScene {
    explicit IslandScene(bool reduceMotion = true, bool fakeEditing = false)
        : fontLoaded(KitFont::ensureLoaded()), animator(reduceMotion), h(nullptr, {}, false, nullptr, fakeEditing) {
        h.motion->reduce = reduceMotion;
        h.studio->setScreenVisibleSize({1512, 982});
        workspace = std::make_unique<Workspace>(*h.studio);
        // The workspace's own entrance settles before the test looks.
        animator.run(2);
    }

    Studio& studio() { return *h.studio; }
    template <typename View>
    View* find() {
        return workspace->findChild<View*>();
    }
    QImage render() { return renderWorkspace(*workspace); }
    // The root view at the size it has now, while the island would still be on its way to a new one.
    QImage renderAsIs() { return renderOnTint(*workspace); }
    // Saves `image` as <name>.png in the test pictures' folder; gives back the path.
    static QString save(const QImage& image, const QString& name) {
        return keepPicture(image, QStringLiteral("workspace/render"), name);
    }

    bool fontLoaded;
    SteppedAnimator animator;
    StudioHarness h;
    std::unique_ptr<Workspace> workspace;
};

// One change of a stack's parts as the scene's clock carries it: a part that comes, one that goes (either key may be
// empty) and one that stays and travels (or empty), and what carries the part that comes, or else the one that goes.
struct Journey {
    QString arriving;
    QString leaving;
    QString moving;
    Animation drives;
};

// Makes `change` and follows it: three frames in, the parts are on their way, in step with `journey.drives`, and a
// picture named `picture` is saved, and `onTheWay` looks too; at the end, they are in place. With reduced motion, in
// place at once.
inline void followJourney(
    IslandScene& scene, SpringStack& stack, const Journey& journey, const std::function<void()>& change,
    const QString& picture, const std::function<void()>& onTheWay = [] {}) {
    ASSERT_FALSE(stack.isAnimating());
    // A part's presence, -1 once it is gone; nothing to check for a part the journey does not name.
    const auto presence = [&](const QString& key) {
        const auto standing = stack.standing(key);
        return standing ? standing->presence : -1.0;
    };
    const auto topOf = [&](const QString& key) {
        const auto standing = stack.standing(key);
        return standing ? standing->rect.top() : -1;
    };
    const QString& going = journey.arriving.isEmpty() ? journey.leaving : journey.arriving;
    const int from = topOf(journey.moving);
    change();
    // The same journey beside it, on the same clock.
    AnimatedValue probe(journey.arriving.isEmpty() ? 1 : 0, nullptr, scene.animator.animator());
    probe.animateTo(journey.arriving.isEmpty() ? 0 : 1, journey.drives);
    const auto inPlace = [&] {
        EXPECT_FALSE(stack.isAnimating());
        EXPECT_EQ(presence(journey.arriving), journey.arriving.isEmpty() ? -1 : 1);
        EXPECT_EQ(presence(journey.leaving), -1);
    };
    if (scene.animator.animator()->reduceMotion()) return inPlace();

    scene.animator.run(3 / 60.0);
    EXPECT_GT(presence(going), 0);
    EXPECT_LT(presence(going), 1);
    EXPECT_NEAR(presence(going), probe.value(), 1e-9);
    if (!journey.leaving.isEmpty()) {
        EXPECT_TRUE(stack.standing(journey.leaving)->leaving);
    }
    onTheWay();
    const int midway = topOf(journey.moving);
    IslandScene::save(scene.renderAsIs(), picture);

    scene.animator.run(2);
    inPlace();
    if (!journey.moving.isEmpty()) {
        const int to = topOf(journey.moving);
        EXPECT_NE(from, to);
        EXPECT_NE(midway, from);
        EXPECT_LT(std::abs(midway - from), std::abs(to - from));
        EXPECT_EQ(midway > from, to > from) << "travels towards its place";
    }
}

}  // namespace glimmet::test
