/*
 * Checks the bottom bar's layout as a pure calculation: each case builds inputs, passes them to
 * bottomBarMetrics and compares the band, the dock's frame and whether it takes clicks. The
 * expected numbers tie together: the band is 64 plus the extent, and progress is the extent over
 * the dock's height. Scale and target heights are checked apart from the table.
 */
#include "workspace/BottomBarMetrics.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace glimmet;

namespace {

// Sets the width and showDock before running the change, so a case can override either, as the one
// that hides the dock does.
BottomBarInputs with(std::function<void(BottomBarInputs&)> change) {
    BottomBarInputs in;
    in.width = 600;
    in.showDock = true;
    change(in);
    return in;
}

}  // namespace

TEST(BottomBarMetrics, BandAndDockFromTheSpring) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        BottomBarInputs in;
        double extent, progress, height;
        bool shown;
        QRectF frame;
        bool clicks;
    };
    // Above, the frame keeps 16 on both sides, 600 - 32 = 568, and takes the extent as its height.
    // Inline, it is 128 wide and centred: 236 + 128 + 236 = 600.
    const Case cases[] = {
        {"no spring value: the target above", with([](auto& in) { in.targetDockHeight = in.dockHeight = 78; }), 78, 1,
         142, true, QRectF(16, 6, 568, 78), true},
        {"no spring value: the target inline", with([](auto& in) {
             in.targetDockHeight = in.dockHeight = 28;
             in.inlineDock = true;
         }),
         28, 1, 92, true, QRectF(236, 12, 128, 68), true},
        {"elsewhere", with([](auto&) {}), 0, 0, 64, false, {}, false},
        {"layout dock 0 while the spring still has height",
         with([](auto& in) { in.spring = 40; }),
         40,
         0,
         104,
         false,
         {},
         false},
        {"at 0.9 no clicks yet", with([](auto& in) {
             // 70.2 / 78 = 0.9: the dock is shown with its frame at 70.2 high, but clicks wait for
             // more progress.
             in.spring = 70.2;
             in.dockHeight = 78;
         }),
         70.2, 0.9, 134.2, true, QRectF(16, 6, 568, 70.2), false},
        {"unfolded but narrating", with([](auto& in) {
             in.spring = in.dockHeight = 78;
             in.narrating = true;
         }),
         78, 1, 142, true, QRectF(16, 6, 568, 78), false},
        {"negative spring",
         with([](auto& in) {
             in.spring = -5;
             in.dockHeight = 78;
         }),
         0,
         0,
         64,
         false,
         {},
         false},
        {"not a number",
         with([&](auto& in) {
             // NaN must end as extent 0, since it would otherwise spread through the height and
             // progress.
             in.spring = nan;
             in.dockHeight = 78;
         }),
         0,
         0,
         64,
         false,
         {},
         false},
        {"not allowed to show",
         with([](auto& in) {
             in.spring = in.dockHeight = 78;
             in.showDock = false;
         }),
         78,
         1,
         142,
         false,
         {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BottomBarMetrics m = bottomBarMetrics(c.in);
        EXPECT_DOUBLE_EQ(m.extent, c.extent);
        EXPECT_NEAR(m.progress, c.progress, 1e-9);
        EXPECT_DOUBLE_EQ(m.height, c.height);
        EXPECT_EQ(m.dockShown, c.shown);
        // Frame and opacity are compared just for a shown dock; a hidden one leaves them open.
        if (c.shown) {
            EXPECT_EQ(m.dockFrame, c.frame);
            EXPECT_NEAR(m.dockOpacity, c.progress, 1e-9);
        }
        EXPECT_EQ(m.dockTakesClicks, c.clicks);
    }
    // Half way, 39 / 78 = 0.5, the dock is drawn at 0.96; reduced motion holds it at 1.
    EXPECT_DOUBLE_EQ(bottomBarMetrics(with([](auto& in) { in.spring = 39, in.dockHeight = 78; })).dockScale, 0.96);
    EXPECT_DOUBLE_EQ(
        bottomBarMetrics(with([](auto& in) { in.spring = 39, in.dockHeight = 78, in.reduceMotion = true; })).dockScale,
        1);
    EXPECT_EQ(targetDockHeight(true, true), 28);
    EXPECT_EQ(targetDockHeight(true, false), 78);
    EXPECT_EQ(targetDockHeight(false, true), 0);
}
