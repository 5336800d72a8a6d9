/*
 * Tests the pure functions that decide how an icon button looks: badge text and accessible name,
 * icon side, icon colour, surface tint and layout. No widget is made; sizes, states and the
 * measured text width go in as plain values. The layout cases depend on the same icon sides that
 * the icon test fixes, with and without a badge.
 */
#include "kit/GlimmetColor.h"
#include "kit/IconButtonLook.h"

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

struct BadgeCase {
    int count;
    const char* text;
    const char* accessibleName;
};

class BadgeTextTest : public ::testing::TestWithParam<BadgeCase> {};

TEST_P(BadgeTextTest, CappedTextFullCountInTheLabel) {
    const BadgeCase& c = GetParam();
    // Counts below 1 show no badge, so the badge text is left unchecked for them and the name
    // alone must drop the number.
    if (c.count >= 1) {
        EXPECT_EQ(badgeText(c.count), QString::fromUtf8(c.text));
    }
    // The cap applies to the drawn text only: 100 is drawn as 99+ but read out as 100.
    EXPECT_EQ(iconButtonAccessibleName("Shelf", c.count), QString::fromUtf8(c.accessibleName));
}

INSTANTIATE_TEST_SUITE_P(Counts, BadgeTextTest,
                         ::testing::Values(BadgeCase{-2, "", "Shelf"}, BadgeCase{0, "", "Shelf"},
                                           BadgeCase{1, "1", "Shelf, 1"}, BadgeCase{99, "99", "Shelf, 99"},
                                           BadgeCase{100, "99+", "Shelf, 100"},
                                           BadgeCase{12345, "99+", "Shelf, 12345"}));

TEST(IconButtonLookTest, IconSideFollowsTheButtonSize) {
    EXPECT_EQ(iconButtonIconSide(34, false), 18);
    EXPECT_EQ(iconButtonIconSide(40, false), 18);
    // The step from 16 to 18 lies at exactly 34, so a button a tenth smaller already gets the
    // smaller icon.
    EXPECT_EQ(iconButtonIconSide(33.9, false), 16);
    // With a badge the icon gives up half a point: 18 becomes 17.5, and 16 becomes 15.5.
    EXPECT_EQ(iconButtonIconSide(34, true), 17.5);
    EXPECT_EQ(iconButtonIconSide(28, true), 15.5);
}

TEST(IconButtonLookTest, IconColour) {
    const QColor primary(255, 255, 255, 217), green = GlimmetColor::green();
    // An active button takes the ink colour even when it has a tint of its own; the tint matters
    // only when it is inactive.
    EXPECT_EQ(iconButtonIconColor(true, green, primary), GlimmetColor::amberInk());
    EXPECT_EQ(iconButtonIconColor(false, green, primary), green);
    EXPECT_EQ(iconButtonIconColor(false, std::nullopt, primary), primary);
}

TEST(IconButtonLookTest, SurfaceTint) {
    const QColor green = GlimmetColor::green(), hover = withOpacity(Qt::white, 0.14);
    // The order of precedence is active, then hover, then the button's own tint, then none. Amber
    // stands in only for an active button without a tint.
    EXPECT_EQ(iconButtonSurfaceTint(true, false, std::nullopt), GlimmetColor::amber());
    EXPECT_EQ(iconButtonSurfaceTint(true, false, green), green);
    EXPECT_EQ(iconButtonSurfaceTint(true, true, green), green) << "hover leaves an active button alone";
    // On an inactive button hover replaces the tint instead of mixing with it.
    EXPECT_EQ(iconButtonSurfaceTint(false, true, green), hover);
    EXPECT_EQ(iconButtonSurfaceTint(false, false, green), green);
    EXPECT_EQ(iconButtonSurfaceTint(false, false, std::nullopt), std::nullopt);
}

TEST(IconButtonLayoutTest, WithoutABadgeARoundButtonWithTheIconCentred) {
    const IconButtonLayout layout = iconButtonLayout(34, true, 0, 0);
    EXPECT_FALSE(layout.capsule);
    EXPECT_EQ(layout.size, QSizeF(34, 34));
    // The icon is centred by (34 - 18) / 2 = 8 on both axes.
    EXPECT_EQ(layout.icon, QRectF(8, 8, 18, 18));
    EXPECT_TRUE(layout.badge.isEmpty());
}

TEST(IconButtonLayoutTest, WithABadgeACapsuleOfIconAndBadge) {
    const IconButtonLayout layout = iconButtonLayout(34, true, 5, 6.5);
    EXPECT_TRUE(layout.capsule);
    // 11 leading, 17.5 icon, 6 apart, a badge at least 19 wide, 7 trailing.
    EXPECT_EQ(layout.icon, QRectF(11, 8.25, 17.5, 17.5));
    // The text needs 6.5 + 12 = 18.5, so the minimum of 19 applies. The badge starts at 11 + 17.5
    // + 6 = 34.5, and the total is 34.5 + 19 + 7 = 60.5.
    EXPECT_EQ(layout.badge, QRectF(34.5, 7.5, 19, 19));
    EXPECT_EQ(layout.size, QSizeF(60.5, 34));
    const IconButtonLayout wide = iconButtonLayout(34, true, 100, 20);
    // Here 20 + 12 = 32 exceeds the minimum, so the text sets the width.
    EXPECT_EQ(wide.badge.width(), 32) << "6 points of padding either side of the text";
}

TEST(IconButtonLayoutTest, BadgeAloneOrEmptyButton) {
    const IconButtonLayout badgeOnly = iconButtonLayout(34, false, 3, 6);
    EXPECT_TRUE(badgeOnly.icon.isEmpty());
    // Without an icon the gap of 6 goes too, and the badge moves up to the leading edge.
    EXPECT_EQ(badgeOnly.badge.left(), 11);
    const IconButtonLayout empty = iconButtonLayout(28, false, 0, 0);
    EXPECT_EQ(empty.size, QSizeF(28, 28));
    EXPECT_TRUE(empty.icon.isEmpty());
}

}  // namespace
