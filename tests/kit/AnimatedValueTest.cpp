/*
 * Drives animated numbers with a hand-stepped clock, so results depend on the seconds fed in and
 * not on real time. Where frames matter, a test first builds a SteppedAnimator, which stands in as
 * the shared animator while it lives, and then the value that uses it. animateTo starts the clock,
 * advance delivers one frame and run covers a longer stretch; settling must stop the clock again.
 * The first three tests check spring constants and the ease-out curve without a clock, the last
 * two the animator itself.
 */
#include "kit/AnimatedValue.h"
#include "kit/Animator.h"
#include "support/SteppedAnimator.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace glimmet;
using glimmet::test::SteppedAnimator;

namespace {

TEST(AnimationTest, IslandSpringIsMassOneStiffness360Damping33) {
    const Animation& island = Animation::island();
    EXPECT_EQ(island.kind, Animation::Kind::spring);
    EXPECT_EQ(island.mass, 1);
    EXPECT_EQ(island.stiffness, 360);
    EXPECT_EQ(island.damping, 33);
    // Compares addresses, not contents: both calls must hand out the same object.
    EXPECT_EQ(&island, &Animation::island());
}

TEST(AnimationTest, ResponseAndDampingFractionGiveTheMatchingSpring) {
    const Animation s = Animation::spring(0.3, 0.86);
    // For a unit mass, stiffness is omega squared and damping is 2 * fraction * omega. A response
    // of 0.3 gives omega of about 20.94, so stiffness is near 438.6 and damping near 36.0.
    const double omega = 2 * M_PI / 0.3;
    EXPECT_NEAR(s.stiffness, omega * omega, 1e-9);
    EXPECT_NEAR(s.damping, 2 * 0.86 * omega, 1e-9);
    EXPECT_EQ(Animation::standard(), s);
}

TEST(AnimationTest, EaseOutCurveStartsFastAndEndsAtOne) {
    EXPECT_DOUBLE_EQ(easeOutProgress(0), 0);
    EXPECT_NEAR(easeOutProgress(1), 1, 1e-9);
    // Linear progress would give exactly 0.5 here, so the lower bound proves the fast start.
    EXPECT_GT(easeOutProgress(0.5), 0.6);
    EXPECT_LT(easeOutProgress(0.5), 0.9);
    EXPECT_LT(easeOutProgress(0.4), easeOutProgress(0.6));
}

TEST(AnimatedValueTest, IslandSpringSettlesOnItsTargetAndStopsTheClock) {
    // Declared before the value, so the value is destroyed first, while its animator still exists.
    SteppedAnimator stepped;
    AnimatedValue width(300);
    QSignalSpy settled(&width, &AnimatedValue::settled);
    width.animateTo(500, Animation::island());
    EXPECT_TRUE(width.isMoving());
    EXPECT_TRUE(stepped.clock()->isRunning());

    stepped.clock()->advance(1.0 / 60);
    EXPECT_GT(width.value(), 300);
    EXPECT_LT(width.value(), 500);

    stepped.run(2.0);
    // A spring only approaches its target asymptotically, so exact equality here requires a snap
    // to the target, with the velocity zeroed, once it counts as settled.
    EXPECT_EQ(width.value(), 500);
    EXPECT_EQ(width.velocity(), 0);
    EXPECT_FALSE(width.isMoving());
    EXPECT_EQ(settled.count(), 1);
    EXPECT_FALSE(stepped.clock()->isRunning()) << "no frames while nothing moves";
    EXPECT_TRUE(stepped.animator()->isIdle());
}

TEST(AnimatedValueTest, ALateFrameIsIntegratedInSmallSteps) {
    // A stalled frame must land where smooth frames would have, not leap past the target and blow up.
    double smooth = 0, late = 0;
    {
        // The blocks keep the two runs apart: this animator is gone before the next one is
        // installed.
        SteppedAnimator stepped;
        AnimatedValue v(0);
        v.animateTo(1, Animation::standard());
        for (int i = 0; i < 12; ++i) stepped.clock()->advance(1.0 / 120);
        smooth = v.value();
    }
    {
        SteppedAnimator stepped;
        AnimatedValue v(0);
        v.animateTo(1, Animation::standard());
        // The same 0.1 s as the twelve frames of 1/120 s above, delivered as one frame.
        stepped.clock()->advance(0.1);
        late = v.value();
        stepped.run(3);
        EXPECT_EQ(v.value(), 1);
    }
    // Rules out a trivial match in which neither value has moved.
    EXPECT_GT(smooth, 0.3);
    EXPECT_NEAR(late, smooth, 1e-9);
}

TEST(AnimatedValueTest, RetargetingASpringKeepsItsVelocity) {
    SteppedAnimator stepped;
    AnimatedValue v(0);
    v.animateTo(100, Animation::island());
    stepped.clock()->advance(0.05);
    const double velocity = v.velocity();
    ASSERT_GT(velocity, 0);
    v.animateTo(-100, Animation::island());
    // No frame passes between the two readings, so they must match exactly. The velocity stays
    // positive although the new target lies the other way.
    EXPECT_EQ(v.velocity(), velocity);
    stepped.run(3);
    EXPECT_EQ(v.value(), -100);
}

TEST(AnimatedValueTest, SendingAMovingSpringBackToWhereItIsStillSettlesPromptly) {
    SteppedAnimator stepped;
    AnimatedValue v(0);
    v.animateTo(100, Animation::island());
    stepped.clock()->advance(0.05);
    // Start and target coincide while the spring still has speed. A settling tolerance scaled by
    // the distance to travel would be zero here and might never be met.
    v.animateTo(v.value(), Animation::island());
    stepped.run(1.5);
    EXPECT_FALSE(v.isMoving());
}

TEST(AnimatedValueTest, EaseOutArrivesAtItsDuration) {
    SteppedAnimator stepped;
    AnimatedValue opacity(1);
    opacity.animateTo(0, Animation::easeOut(0.09));
    stepped.clock()->advance(0.045);
    EXPECT_GT(opacity.value(), 0);
    EXPECT_LT(opacity.value(), 0.5) << "ease-out covers most of the way in the first half";
    stepped.clock()->advance(0.045);
    EXPECT_EQ(opacity.value(), 0);
    EXPECT_FALSE(opacity.isMoving());
}

TEST(AnimatedValueTest, ReduceMotionMakesEveryChangeImmediate) {
    SteppedAnimator stepped(/*reduceMotion=*/true);
    AnimatedValue v(0);
    QSignalSpy changes(&v, &AnimatedValue::valueChanged);
    v.animateTo(42, Animation::island());
    EXPECT_EQ(v.value(), 42);
    EXPECT_FALSE(v.isMoving());
    EXPECT_FALSE(stepped.clock()->isRunning());
    v.animateTo(7, Animation::easeOut(0.2));
    EXPECT_EQ(v.value(), 7);
    // One signal for each jump, with no intermediate values reported.
    EXPECT_EQ(changes.count(), 2);
}

TEST(AnimatedValueTest, NoAnimationJumpsAndStopsARunningOne) {
    SteppedAnimator stepped;
    AnimatedValue v(0);
    v.animateTo(10, Animation::island());
    stepped.clock()->advance(1.0 / 60);
    v.animateTo(3, Animation::none());
    EXPECT_EQ(v.value(), 3);
    EXPECT_FALSE(v.isMoving());
    // A further frame shows that the cancelled spring no longer writes to the value.
    stepped.clock()->advance(1.0 / 60);
    EXPECT_EQ(v.value(), 3);
    EXPECT_FALSE(stepped.clock()->isRunning());
}

TEST(AnimatedValueTest, ADestroyedValueLeavesTheAnimatorIdle) {
    SteppedAnimator stepped;
    {
        AnimatedValue v(0);
        v.animateTo(1, Animation::island());
    }
    // A ticker left behind by the destroyed value would be called in this frame.
    stepped.clock()->advance(1.0 / 60);
    EXPECT_TRUE(stepped.animator()->isIdle());
    EXPECT_FALSE(stepped.clock()->isRunning());
}

TEST(AnimatorTest, TickersGetFramesUntilRemoved) {
    SteppedAnimator stepped;
    QObject owner;
    int frames = 0;
    const int id = stepped.animator()->addTicker(&owner, [&](double) { ++frames; });
    stepped.clock()->advance(0.016);
    stepped.clock()->advance(0.016);
    EXPECT_EQ(frames, 2);
    stepped.animator()->removeTicker(id);
    // Removing the last ticker stops the clock at once, without waiting for another frame.
    EXPECT_FALSE(stepped.clock()->isRunning());
}

TEST(AnimatorTest, SharedAnimatorCanBeReplacedAndRestored) {
    Animator* before = Animator::shared();
    {
        SteppedAnimator stepped;
        EXPECT_EQ(Animator::shared(), stepped.animator());
        AnimatedValue v;
        EXPECT_EQ(v.animator(), stepped.animator());
    }
    // Destroying the stepped animator puts the previous shared one back, so tests do not affect
    // each other.
    EXPECT_EQ(Animator::shared(), before);
}

}  // namespace
