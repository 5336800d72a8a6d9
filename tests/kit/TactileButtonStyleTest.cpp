/*
 * Tests the pressed look of a button: the target scale and opacity as a pure function, then the
 * spring that leads there and back. The style attaches itself to a QPushButton and follows its
 * pressed and released signals, which the tests emit directly or bypass with setPressed.
 */
#include "kit/TactileButtonStyle.h"
#include "support/SteppedAnimator.h"

#include <QPushButton>

#include <gtest/gtest.h>

using namespace glimmet;
using glimmet::test::SteppedAnimator;

namespace {

TEST(TactileButtonStyleTest, PressedLookScalesAndDims) {
    EXPECT_EQ(TactileButtonStyle::look(false, false), (TactileButtonStyle::Look{1, 1}));
    EXPECT_EQ(TactileButtonStyle::look(true, false), (TactileButtonStyle::Look{0.94, 0.88}));
    EXPECT_EQ(TactileButtonStyle::look(true, true), (TactileButtonStyle::Look{1, 0.88})) << "reduce motion only dims";
    EXPECT_EQ(TactileButtonStyle::pressAnimation(), Animation::spring(0.2, 0.72));
}

TEST(TactileButtonStyleTest, PressSpringsInAndBack) {
    SteppedAnimator stepped;
    QPushButton button;
    TactileButtonStyle style(&button);
    emit button.pressed();
    stepped.clock()->advance(1.0 / 60);
    // One frame in, the scale must have left 1 without having reached 0.94, which rules out a
    // jump.
    EXPECT_LT(style.scale(), 1);
    EXPECT_GT(style.scale(), 0.94);
    stepped.run(1);
    // The comparison is exact: a settled spring has to land on its target and not merely near it.
    EXPECT_EQ(style.scale(), 0.94);
    EXPECT_EQ(style.opacity(), 0.88);
    emit button.released();
    stepped.run(1);
    EXPECT_EQ(style.scale(), 1);
    EXPECT_EQ(style.opacity(), 1);
}

TEST(TactileButtonStyleTest, UnderReduceMotionPressOnlyDimsAtOnce) {
    SteppedAnimator stepped(/*reduceMotion=*/true);
    QPushButton button;
    TactileButtonStyle style(&button);
    style.setPressed(true);
    EXPECT_EQ(style.scale(), 1);
    EXPECT_EQ(style.opacity(), 0.88);
    // Idle right after the press shows that the dimming was set directly, with no animation left
    // running.
    EXPECT_TRUE(stepped.animator()->isIdle());
}

}  // namespace
