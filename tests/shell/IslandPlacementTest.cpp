#include "shell/IslandPlacement.h"

#include <gtest/gtest.h>

using namespace glimmet;

TEST(IslandPlacement, CentresTheCanvasWithTheShellEighteenPointsAboveTheVisibleBottom) {
    struct Case {
        const char* what;
        QRectF visible;
        QRect canvas;
    };
    const Case cases[] = {
        // The canvas reaches 14 points below the visible frame, so the shell (32 above the canvas
        // bottom) rests 18 above it.
        {"laptop screen", QRectF(0, 0, 1440, 900), QRect(198, 14, 1044, 900)},
        {"under a top panel", QRectF(0, 32, 1920, 1048), QRect(438, 190, 1044, 904)},
        {"second screen to the right", QRectF(1920, 0, 2560, 1400), QRect(2678, 510, 1044, 904)},
        {"small screen", QRectF(0, 0, 800, 600), QRect(0, 14, 800, 600)},
        {"odd width rounds halves away", QRectF(0, 0, 1045, 904), QRect(1, 14, 1044, 904)},
    };
    for (const Case& c : cases) EXPECT_EQ(islandCanvasFrame(c.visible), c.canvas) << c.what;
}
