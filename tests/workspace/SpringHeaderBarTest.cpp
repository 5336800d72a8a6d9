/*
 * Checks how the header row follows a spring-driven height, first as plain arithmetic and then on
 * a real widget. The frame function turns a live height, a target and a take flag into a reveal,
 * an offset, an outer height and two switches. The widget test feeds heights through the shared
 * springs object and expects the bar to land on the same numbers.
 */
#include "workspace/SpringHeaderBar.h"

#include "platform/BarSpringState.h"
#include "kit/KitAccessibility.h"

#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace glimmet;

namespace {

struct FrameCase {
    const char* name;
    // Empty while no height has been reported; the target then stands in for it.
    std::optional<double> live;
    double target;
    bool take;
    HeaderSpringFrame frame;
};

}  // namespace

TEST(SpringHeaderBar, FrameFollowsTheLiveHeight) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The row is 58 high and closes to 12, so reveal is (height - 12) / 46 held between 0 and 1:
    // 35 gives 23 / 46 = 0.5 and an offset of -23. Not-a-number counts as closed even with a
    // target of 58. During a take 12.4 is too little to build the row, 13 is enough.
    const FrameCase cases[] = {
        {"no report yet, full target", std::nullopt, 58, false, {1, 0, 58, true, true}},
        {"no report yet, collapsed take", std::nullopt, 12, true, {0, -46, 12, false, false}},
        {"half way", 35, 58, false, {0.5, -23, 35, true, true}},
        {"half way during a take", 35, 12, true, {0.5, -23, 35, true, false}},
        {"taller than the row", 70, 58, false, {1, 0, 70, true, true}},
        {"below the sliver", 5, 12, false, {0, -46, 12, true, true}},
        {"below the sliver during a take", 5, 12, true, {0, -46, 12, false, false}},
        {"not a number", nan, 58, false, {0, -46, 12, true, true}},
        {"barely open during a take", 12.4, 12, true, {0.4 / 46, -45.6, 12.4, false, false}},
        {"a little more during a take", 13, 12, true, {1.0 / 46, -45, 13, true, false}},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        const HeaderSpringFrame f = headerSpringFrame(c.live, c.target, c.take);
        EXPECT_NEAR(f.reveal, c.frame.reveal, 1e-9);
        EXPECT_NEAR(f.offset, c.frame.offset, 1e-9);
        EXPECT_NEAR(f.outerHeight, c.frame.outerHeight, 1e-9);
        EXPECT_EQ(f.buildsContent, c.frame.buildsContent);
        EXPECT_EQ(f.takesInput, c.frame.takesInput);
    }
}

TEST(SpringHeaderBar, SlidesTheSameRowAndHoldsNoneWhileACollapsedTakeRuns) {
    BarSpringState springs;
    springs.setHeader(58);
    SpringHeaderBar bar(springs, [] { return new QPushButton(QStringLiteral("Row")); });
    bar.resize(400, 58);
    bar.show();
    QPointer<QWidget> row = bar.content();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->geometry(), QRect(0, 0, 400, 58));
    EXPECT_EQ(bar.sizeHint().height(), 58);

    // A take starts: the target drops, the shell's spring follows frame by frame.
    bar.setTarget(12, true);
    springs.setHeader(35);
    EXPECT_EQ(bar.content(), row) << "a frame moves the row, it builds none";
    EXPECT_EQ(row->geometry(), QRect(0, -23, 400, 58));
    EXPECT_TRUE(row->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(KitAccessibility::isHidden(row));
    EXPECT_EQ(bar.sizeHint().height(), 35);

    // Nothing here runs the event loop, so the guarded pointer turns null only if the row is
    // destroyed within this call.
    springs.setHeader(12);
    EXPECT_EQ(bar.content(), nullptr);
    EXPECT_FALSE(row) << "a collapsed take holds no controls";
    EXPECT_EQ(bar.sizeHint().height(), 12);

    // The take ends: the row is back, and takes clicks while it is still sliding in.
    bar.setTarget(58, false);
    // This row is newly built, and the spring still reports 12, hence y = 12 - 58 = -46.
    ASSERT_TRUE(bar.content());
    EXPECT_FALSE(bar.content()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(KitAccessibility::isHidden(bar.content()));
    EXPECT_EQ(bar.content()->y(), -46) << "still at the collapsed height";
    springs.setHeader(58);
    EXPECT_EQ(bar.content()->geometry(), QRect(0, 0, 400, 58));
    springs.setHeader(70);
    EXPECT_EQ(bar.sizeHint().height(), 70);
    EXPECT_EQ(bar.content()->y(), 0);
}
