/*
 * Checks how content scales, shifts and fades as it enters or leaves. A ContentTransition holds
 * one edge for insertion and one for removal, and transitionFrame turns an edge, the bounds and a
 * progress from 0 (gone) to 1 (in place) into a transform and an opacity. TransitionPresence moves
 * that progress over time when setShown is called. The table pins the edge values, the frame tests
 * trace single points through the transform, and the presence tests step a clock to see which
 * animation each direction follows.
 */
#include "kit/ContentTransition.h"
#include "kit/TransitionPresence.h"
#include "support/SteppedAnimator.h"

#include <gtest/gtest.h>

using namespace glimmet;
using glimmet::test::SteppedAnimator;

namespace {

const QRectF kBounds(0, 0, 100, 40);

TEST(ContentTransitionTest, ReduceMotionOnlyFades) {
    for (const auto& t : {ContentTransition::controlReveal(true), ContentTransition::islandMorph(true)}) {
        EXPECT_TRUE(t.fadesOnly());
        EXPECT_FALSE(t.removalAnimation.has_value());
        const auto start = transitionFrame(t.insertion, kBounds, 0);
        EXPECT_TRUE(start.transform.isIdentity());
        EXPECT_EQ(start.opacity, 0);
    }
}

struct EdgeCase {
    const char* name;
    ContentTransition transition;
    bool insertion;
    double scale;
    TransitionAnchor anchor;
    double offset;
    // Duration in seconds of the removal's own ease-out. Insertion rows leave it empty and it is
    // not compared for them.
    std::optional<double> ownEaseOut;
};

class TransitionTableTest : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(TransitionTableTest, EdgeMatchesTheTable) {
    const EdgeCase& c = GetParam();
    const TransitionEdge& edge = c.insertion ? c.transition.insertion : c.transition.removal;
    EXPECT_EQ(edge.scale, c.scale);
    EXPECT_EQ(edge.anchor, c.anchor);
    EXPECT_EQ(edge.offsetY, c.offset);
    EXPECT_EQ(edge.opacity, 0);
    if (!c.insertion) {
        // Must be an ASSERT: if only the table had a value, the dereference below would read an
        // empty optional.
        ASSERT_EQ(c.transition.removalAnimation.has_value(), c.ownEaseOut.has_value());
        if (c.ownEaseOut) {
            EXPECT_EQ(*c.transition.removalAnimation, Animation::easeOut(*c.ownEaseOut));
        }
    }
}

// Offsets count downwards, so a positive one enters from below and a negative one leaves upwards.
// The lambda names each case after its row.
INSTANTIATE_TEST_SUITE_P(
    Table, TransitionTableTest,
    ::testing::Values(
        EdgeCase{"revealIn", ContentTransition::controlReveal(false), true, 0.9, TransitionAnchor::bottom, 8, {}},
        EdgeCase{"revealOut", ContentTransition::controlReveal(false), false, 0.9, TransitionAnchor::center, -8, 0.09},
        EdgeCase{"morphIn", ContentTransition::islandMorph(false), true, 0.94, TransitionAnchor::bottom, 16, {}},
        EdgeCase{"morphOut", ContentTransition::islandMorph(false), false, 0.97, TransitionAnchor::top, -10, 0.12}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TransitionFrameTest, InsertedControlStartsLowerAndSmallerAboutItsBottom) {
    const auto t = ContentTransition::controlReveal(false);
    const auto start = transitionFrame(t.insertion, kBounds, 0);
    // The bottom centre stays put under the scale, then everything moves 8 points down.
    EXPECT_EQ(start.transform.map(QPointF(50, 40)), QPointF(50, 48));
    // The top lies 40 above the anchor, which scales to 36; 40 - 36 + 8 puts it at 12.
    EXPECT_NEAR(start.transform.map(QPointF(50, 0)).y(), 40 - 36 + 8, 1e-9);
    // The left end is 50 from the centre line, which scales to 45, leaving x at 5.
    EXPECT_NEAR(start.transform.map(QPointF(0, 40)).x(), 5, 1e-9);
    EXPECT_EQ(start.opacity, 0);
    const auto end = transitionFrame(t.insertion, kBounds, 1);
    EXPECT_TRUE(end.transform.isIdentity());
    EXPECT_EQ(end.opacity, 1);
}

TEST(TransitionFrameTest, IslandStageLeavesUpwardAboutItsTop) {
    const auto t = ContentTransition::islandMorph(false);
    // For a removal, progress 0 is the end of the movement, not its start.
    const auto gone = transitionFrame(t.removal, kBounds, 0);
    EXPECT_EQ(gone.transform.map(QPointF(50, 0)), QPointF(50, -10));
    // The bottom lies 40 below the top anchor: 38.8 after scaling, then 10 up, so 28.8.
    EXPECT_NEAR(gone.transform.map(QPointF(50, 40)).y(), 0.97 * 40 - 10, 1e-9);
}

TEST(TransitionPresenceTest, RemovalRunsItsOwnQuickEaseOutUnderASlowSpring) {
    SteppedAnimator stepped;
    TransitionPresence presence(true, ContentTransition::controlReveal(false));
    presence.setShown(false, Animation::spring(1.5, 1));
    // Leaving content stays visible until its exit has finished.
    EXPECT_TRUE(presence.isVisible());
    stepped.clock()->advance(0.05);
    // Together the two frames make 0.09 s, exactly the removal's own duration. The slow spring
    // would have covered only about 6% of the way by then.
    stepped.clock()->advance(0.04);
    EXPECT_FALSE(presence.isVisible());
    const auto frame = presence.frame(kBounds);
    EXPECT_EQ(frame.opacity, 0);
    // Scaling about the centre leaves the centre in place, so only the offset moves it, from y 20
    // to 12.
    EXPECT_EQ(frame.transform.map(kBounds.center()), kBounds.center() + QPointF(0, -8));
}

TEST(TransitionPresenceTest, InsertionFollowsTheDrivingAnimation) {
    SteppedAnimator stepped;
    TransitionPresence presence(false, ContentTransition::controlReveal(false));
    EXPECT_FALSE(presence.isVisible());
    presence.setShown(true, Animation::island());
    stepped.clock()->advance(1.0 / 60);
    // The insertion has no animation of its own, so the spring passed to setShown drives it.
    EXPECT_GT(presence.progress(), 0);
    EXPECT_LT(presence.progress(), 1);
    stepped.run(2);
    EXPECT_EQ(presence.progress(), 1);
    EXPECT_TRUE(presence.frame(kBounds).transform.isIdentity());
}

}  // namespace
