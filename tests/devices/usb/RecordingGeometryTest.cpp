/*
 * Checks how a frame size becomes even sides and a bit rate.
 */
#include "devices/usb/RecordingGeometry.h"

#include <gtest/gtest.h>

using namespace glimmet;

TEST(RecordingGeometryTest, EvenSidesAndTheBitRateFloor) {
    struct Case {
        int w, h;
        RecordingGeometry expected;
    };
    // 1178 * 2556 * 4 = 12'043'872, while 800 * 600 * 4 = 1'920'000 is raised to 6'000'000.
    const Case cases[] = {
        {1179, 2556, {1178, 2556, 12'043'872}},
        {2556, 1179, {2556, 1178, 12'043'872}},
        {800, 600, {800, 600, 6'000'000}},
        {1500, 1000, {1500, 1000, 6'000'000}},
        {1, 1, {2, 2, 6'000'000}},
        {3, 0, {2, 2, 6'000'000}},
    };
    for (const Case& c : cases) EXPECT_EQ(recordingGeometry(c.w, c.h), c.expected) << c.w << "x" << c.h;
}
