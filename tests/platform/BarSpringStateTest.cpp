/*
 * Checks that the header and dock values start out absent and signal only when they change.
 */
#include "platform/BarSpringState.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace glimmet;

TEST(BarSpringState, NotifiesOnlyRealChangesAbsentToPresentIncluded) {
    BarSpringState bars;
    QSignalSpy header(&bars, &BarSpringState::headerChanged);
    QSignalSpy dock(&bars, &BarSpringState::dockChanged);
    EXPECT_EQ(bars.header(), std::nullopt);
    EXPECT_EQ(bars.dock(), std::nullopt);

    // Zero is not the same as absent: the first call must signal even though 0.0 looks like a
    // default, and the repeat must not.
    bars.setHeader(0.0);
    bars.setHeader(0.0);
    bars.setDock(12.5);
    bars.setDock(12.5);
    bars.setDock(12.75);
    EXPECT_EQ(header.count(), 1);
    EXPECT_EQ(dock.count(), 2);
    EXPECT_EQ(bars.header(), 0.0);
    EXPECT_EQ(bars.dock(), 12.75);
}
