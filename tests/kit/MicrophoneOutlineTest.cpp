/*
 * Tests the outline that shows the microphone level as a stroke growing wider and more opaque. The
 * level mapping is checked as plain functions, the widget through its attributes and grabbed
 * pixels. The last test steps the clock by hand to see a level change through to its end.
 */
#include "kit/KitAccessibility.h"
#include "kit/MicrophoneOutline.h"
#include "support/SteppedAnimator.h"

#include <QAccessible>

#include <gtest/gtest.h>

using namespace glimmet;
using glimmet::test::SteppedAnimator;

namespace {

struct LevelCase {
    qreal level, opacity, width;
};

class MicrophoneLevelTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(MicrophoneLevelTest, OpacityAndWidthFollowTheLevel) {
    const LevelCase& c = GetParam();
    // Both values run linearly: opacity from 0.42 to 1 and width from 1 to 3, so level 0.5 gives
    // 0.42 + 0.29 = 0.71 and 2.
    EXPECT_NEAR(MicrophoneOutline::strokeOpacity(c.level), c.opacity, 1e-9);
    EXPECT_NEAR(MicrophoneOutline::strokeWidth(c.level, false), c.width, 1e-9);
    // With the flag set the width stays at 1.5 whatever the level, and only the opacity follows
    // it.
    EXPECT_EQ(MicrophoneOutline::strokeWidth(c.level, true), 1.5);
}

INSTANTIATE_TEST_SUITE_P(Levels, MicrophoneLevelTest,
                         ::testing::Values(LevelCase{0, 0.42, 1}, LevelCase{0.5, 0.71, 2}, LevelCase{1, 1, 3}));

TEST(MicrophoneOutlineTest, TakesNoClicksAndIsHiddenFromAccessibility) {
    MicrophoneOutline outline;
    EXPECT_TRUE(outline.testAttribute(Qt::WA_TransparentForMouseEvents));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&outline);
    ASSERT_NE(iface, nullptr);
    EXPECT_TRUE(iface->state().invisible);
}

TEST(MicrophoneOutlineTest, LevelChangesEaseOutQuickly) {
    SteppedAnimator stepped;
    MicrophoneOutline outline;
    outline.resize(120, 40);
    const QImage quiet = outline.grab().toImage();
    outline.setLevel(1);
    EXPECT_EQ(outline.level(), 1.0f);
    // A tenth of a second must be enough to finish, since full alpha is expected below.
    stepped.run(0.1);
    const QImage loud = outline.grab().toImage();
    // The stroke is wider and brighter: a point 2 points in from the edge is now on it.
    EXPECT_EQ(qAlpha(quiet.pixel(60, 2)), 0);
    EXPECT_EQ(qAlpha(loud.pixel(60, 2)), 255);
    EXPECT_LT(qAlpha(quiet.pixel(60, 0)), qAlpha(loud.pixel(60, 0)));
}

}  // namespace
