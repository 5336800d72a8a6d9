/*
 * Checks how MarkReference::make turns a drawn mark, a time range and a picture size into a kind,
 * pixel bounds, a time and a text. Two tables of marks feed parameterised tests, one for typical
 * shapes and one for values lying exactly on a limit. The plain tests go through the time range,
 * numbers that are not finite, timestamps, close-up rectangles, raw values and sorting. Mark
 * positions are fractions of the picture, so the same mark lands on other pixels when the size
 * changes.
 */
#include "sharing/MarkReference.h"
#include "support/StillMark.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace glimmet;

namespace {

using Kind = MarkReference::Kind;
using Mark = ClipTimeline::Mark;

// An open upper bound for the range. make accepts infinity here, although it refuses an infinite
// picture side.
constexpr double kForever = std::numeric_limits<double>::infinity();

Mark timed(std::initializer_list<std::pair<QPointF, double>> samples, std::optional<double> end = std::nullopt) {
    Mark m;
    for (const auto& [p, t] : samples) m.samples.append({p, t});
    m.end = end;
    return m;
}

Mark circle(QPointF centre, double radius, int points) {
    Mark m;
    // Runs up to and including points, so the last sample falls on the first one again: 24 points
    // give 25 samples, 15 degrees apart.
    for (int i = 0; i <= points; ++i) {
        const double a = 2 * M_PI * i / points;
        m.samples.append({centre + radius * QPointF(std::cos(a), std::sin(a)), 0});
    }
    return m;
}

struct KindCase {
    const char* name;
    Mark mark;
    QSizeF size;
    Kind kind;
    QString text;
};

class MarkKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(MarkKinds, AsDrawn) {
    const KindCase& c = GetParam();
    const auto reference = MarkReference::make(c.mark, 0, kForever, c.size);
    ASSERT_TRUE(reference);
    EXPECT_EQ(reference->kind, c.kind);
    EXPECT_EQ(reference->description(c.size, false), c.text);
    EXPECT_EQ(MarkReference::kindFromRawValue(MarkReference::rawValue(c.kind)), c.kind);
}

// Arrows drawn from the lower left out to a tip at (800, 200) on 1000 x 1000: out along one barb, back near the
// tip, and out along the other barb, both at a quarter of the shaft and 30 degrees off it.
const Mark kArrow = stillMark({{0.2, 0.8},
                               {0.4, 0.6},
                               {0.6, 0.4},
                               {0.8, 0.2},
                               {0.761, 0.341},
                               {0.743, 0.407},
                               {0.795, 0.205},
                               {0.659, 0.239},
                               {0.593, 0.257}});
// Five samples still count as an arrow: start, tip, one barb's end, back beside the tip, the other
// barb's end. The barbs are about 146 pixels long against a shaft of 849.
const Mark kShortestArrow = stillMark({{0.2, 0.8}, {0.8, 0.2}, {0.761, 0.341}, {0.795, 0.205}, {0.659, 0.239}});
// The same without the return to the tip.
const Mark kFourPointArrow = stillMark({{0.2, 0.8}, {0.8, 0.2}, {0.761, 0.341}, {0.659, 0.239}});
// One barb only, then on along the shaft's side.
const Mark kOneBarb = stillMark({{0.2, 0.8}, {0.5, 0.5}, {0.8, 0.2}, {0.761, 0.341}, {0.743, 0.407}, {0.7, 0.45}});

// The expected texts show the pixel rules. Fractions are dropped, so 400.5 reads 400, and the
// circles are centred half a pixel off so that rounding errors in cos and sin cannot tip them into
// another pixel. A point at 1 is held to the last pixel, 1169 of 1170. An arrow is placed at its
// tip, the other kinds at the middle of their bounds: the tick runs from 300 to 600, giving 450.
INSTANTIATE_TEST_SUITE_P(
    Marks, MarkKinds,
    ::testing::Values(
        KindCase{"tap", stillMark({{0.5, 0.5}}), {1170, 2532}, Kind::tap, "Tap at (585, 1266)"},
        KindCase{"tapOnTheFarEdges", stillMark({{1, 1}}), {1170, 2532}, Kind::tap, "Tap at (1169, 2531)"},
        KindCase{"flatLine",
                 stillMark({{0.1, 0.5},
                            {0.2, 0.5},
                            {0.3, 0.5},
                            {0.4, 0.5},
                            {0.5, 0.5},
                            {0.6, 0.5},
                            {0.7, 0.5},
                            {0.8, 0.5},
                            {0.9, 0.5}}),
                 {1000, 2000},
                 Kind::horizontalLine,
                 "Horizontal line centered at (500, 1000)"},
        KindCase{
            "closedCircle", circle({0.4005, 0.3005}, 0.1, 24), {1000, 1000}, Kind::loop, "Loop centered at (400, 300)"},
        KindCase{"circleLeftOpenAtTheEnd",
                 [] {
                     // The 25 samples lose their last two, which leaves the end at 330 degrees and
                     // a gap of about 104 pixels on a loop 400 wide. The samples at 0, 90, 180 and
                     // 270 degrees remain, so the bounds keep their centre.
                     Mark m = circle({0.5005, 0.5005}, 0.2, 24);
                     m.samples.resize(23);
                     return m;
                 }(),
                 {1000, 1000},
                 Kind::loop,
                 "Loop centered at (500, 500)"},
        KindCase{"arrow", kArrow, {1000, 1000}, Kind::arrow, "Arrow at (800, 200)"},
        KindCase{"shortestArrow", kShortestArrow, {1000, 1000}, Kind::arrow, "Arrow at (800, 200)"},
        KindCase{
            "fourPointsAreNeverAnArrow", kFourPointArrow, {1000, 1000}, Kind::stroke, "Stroke centered at (500, 500)"},
        KindCase{"oneBarbIsNoArrow", kOneBarb, {1000, 1000}, Kind::stroke, "Stroke centered at (500, 500)"},
        KindCase{"tick",
                 stillMark({{0.3, 0.5}, {0.4, 0.6}, {0.6, 0.3}}),
                 {1000, 1000},
                 Kind::stroke,
                 "Stroke centered at (450, 450)"},
        KindCase{"slightlySlantedLine",
                 stillMark({{0.1, 0.5}, {0.5, 0.52}, {0.9, 0.54}}),
                 {1000, 1000},
                 Kind::horizontalLine,
                 "Horizontal line centered at (500, 520)"},
        KindCase{"verticalLine",
                 stillMark({{0.5, 0.1}, {0.5, 0.5}, {0.5, 0.9}}),
                 {1000, 1000},
                 Kind::stroke,
                 "Stroke centered at (500, 500)"},
        KindCase{"allPointsTogether",
                 stillMark({{0.25, 0.75}, {0.25, 0.75}, {0.25, 0.75}}),
                 {800, 400},
                 Kind::stroke,
                 "Stroke centered at (200, 300)"}),
    [](const auto& info) { return std::string(info.param.name); });

struct BoundaryCase {
    const char* name;
    Mark mark;
    Kind kind;
};

class StrictBoundaries : public ::testing::TestWithParam<BoundaryCase> {};

// On a 1 x 1 picture the points are the pixel coordinates, so a limit is met exactly.
TEST_P(StrictBoundaries, AtTheLimitIsOutside) {
    const auto reference = MarkReference::make(GetParam().mark, 0, kForever, {1, 1});
    ASSERT_TRUE(reference);
    EXPECT_EQ(reference->kind, GetParam().kind);
}

// The mark tested with this is 0.5 wide, from 0.25 to 0.75, so 14 % of its width is a height of
// 0.07.
const double kLineHeight = 0.14 * 0.5;
const double kLoopSide = 0.18;

INSTANTIATE_TEST_SUITE_P(
    Limits, StrictBoundaries,
    ::testing::Values(
        BoundaryCase{"heightAtFourteenPercent", stillMark({{0.25, 0}, {0.5, kLineHeight}, {0.75, 0}}), Kind::stroke},
        BoundaryCase{"heightJustUnder", stillMark({{0.25, 0}, {0.5, std::nextafter(kLineHeight, 0.0)}, {0.75, 0}}),
                     Kind::horizontalLine},
        BoundaryCase{"sideAtEighteenPercent", stillMark({{0, 0}, {1, 0}, {1, kLoopSide}, {0, kLoopSide}, {0, 0}}),
                     Kind::stroke},
        BoundaryCase{"sideJustOver",
                     stillMark({{0, 0}, {1, 0}, {1, std::nextafter(kLoopSide, 1.0)}, {0, kLoopSide}, {0, 0}}),
                     Kind::loop},
        BoundaryCase{"gapAtThirtyTwoPercent", stillMark({{0, 0}, {1, 0}, {1, 0.5}, {0, 0.5}, {0, 0.32}}), Kind::stroke},
        BoundaryCase{"gapJustUnder", stillMark({{0, 0}, {1, 0}, {1, 0.5}, {0, 0.5}, {0, std::nextafter(0.32, 0.0)}}),
                     Kind::loop}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MarkReference, RangeRules) {
    const QSizeF size(1000, 1000);
    const QPointF a(0.1, 0.1), b(0.2, 0.1), c(0.3, 0.1), d(0.4, 0.1);
    // Ended at or before the lower bound.
    EXPECT_FALSE(MarkReference::make(timed({{a, 1}, {b, 2}}, 3.0), 3, 10, size));
    // A stroke first shows at its second sample, even when its first one is earlier.
    EXPECT_FALSE(MarkReference::make(timed({{a, 1}, {b, 5}}), 0, 5, size));
    // An empty range yields nothing, even though this tap begins at 1 and has no end.
    EXPECT_FALSE(MarkReference::make(timed({{a, 1}}), 2, 2, size));
    EXPECT_FALSE(MarkReference::make(Mark{}, 0, kForever, size));

    // Begun before the range and still drawn there.
    const auto early = MarkReference::make(timed({{a, 1}, {b, 2}}), 4, 10, size);
    ASSERT_TRUE(early);
    // Both samples lie before the range's start at 4. The time counts from that start and is held
    // at 0 instead of going negative.
    EXPECT_EQ(early->time, 0);

    // Ends inside the range: only the samples before the end, with no end of their own.
    const auto cut = MarkReference::make(timed({{a, 2}, {b, 3}, {c, 4}, {d, 6}}, 5.0), 1, 10, size);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->mark, timed({{a, 2}, {b, 3}, {c, 4}}));
    // The last kept sample is at 4 and the range starts at 1, hence 3.
    EXPECT_DOUBLE_EQ(cut->time, 3);
    EXPECT_EQ(cut->bounds, QRectF(100, 100, 200, 0));

    // The kept run stops at the first sample at or after the bound, whatever follows.
    const auto run = MarkReference::make(timed({{a, 1}, {b, 2}, {c, 9}, {d, 3}}), 0, 8, size);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->mark.samples.size(), 2);

    // Ending at 4, inside the range, does not stop the tap from being kept. Passing true to
    // description puts the time in front.
    const auto tap = MarkReference::make(timed({{QPointF(0.5, 0.5), 3.25}}, 4.0), 0, 10, {1170, 2532});
    ASSERT_TRUE(tap);
    EXPECT_EQ(tap->bounds, QRectF(585, 1266, 0, 0));
    EXPECT_EQ(tap->description({1170, 2532}, true), "0:03.250 · Tap at (585, 1266)");
}

// NaN fails ordered comparisons such as < and >=, so it needs a check of its own. Each line spoils
// one input: a bound, a side of the picture, a point, a sample's time or the mark's end.
TEST(MarkReference, NonFiniteNumbersGiveNoReference) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Mark line = stillMark({{0.1, 0.5}, {0.9, 0.5}});
    EXPECT_FALSE(MarkReference::make(line, nan, 10, {100, 100}));
    EXPECT_FALSE(MarkReference::make(line, 0, nan, {100, 100}));
    EXPECT_FALSE(MarkReference::make(line, 0, 10, {nan, 100}));
    EXPECT_FALSE(MarkReference::make(line, 0, 10, {100, kForever}));
    EXPECT_FALSE(MarkReference::make(stillMark({{0.1, nan}, {0.9, 0.5}}), 0, 10, {100, 100}));
    EXPECT_FALSE(MarkReference::make(timed({{{0.1, 0.5}, -kForever}, {{0.9, 0.5}, 1}}), 0, 10, {100, 100}));
    EXPECT_FALSE(MarkReference::make(timed({{{0.1, 0.5}, 0}, {{0.9, 0.5}, 1}}, nan), 0, 10, {100, 100}));
}

TEST(MarkReference, Timestamps) {
    const std::pair<double, const char*> cases[] = {
        {0, "0:00.000"},      {3.25, "0:03.250"},   {61.5, "1:01.500"},
        {4500, "75:00.000"},  {0.0005, "0:00.001"}, {59.9996, "1:00.000"},
        {0.0004, "0:00.000"}, {-1, "0:00.000"},     {std::nan(""), "0:00.000"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(MarkReference::timestamp(seconds), text) << seconds;
}

TEST(MarkReference, CloseUps) {
    // The flat line of 1000 x 2000 sits at 68 % of its close-up's height.
    const Mark flat = stillMark({{0.1, 0.5}, {0.5, 0.5}, {0.9, 0.5}});
    const auto line = MarkReference::make(flat, 0, kForever, {1000, 2000});
    ASSERT_TRUE(line);
    // 0.68 of 341 is about 232, and 768 + 232 puts the line at y = 1000. Sideways the close-up
    // goes 80 pixels beyond each end of the line.
    EXPECT_EQ(line->crop({1000, 2000}), QRect(20, 768, 960, 341));

    // A tap in a corner: the close-up is pushed inside the image.
    const auto corner = MarkReference::make(stillMark({{0.99, 0.01}}), 0, kForever, {1170, 2532});
    ASSERT_TRUE(corner);
    // Centred on x = 1158, a width of 702 would end past the image, so the left edge moves to 1170
    // - 702 = 468.
    EXPECT_EQ(corner->crop({1170, 2532}), QRect(468, 0, 702, 398));

    // Wider than the image with its pad: as wide as the image, from 0.
    const auto wide = MarkReference::make(stillMark({{0.02, 0.2}, {0.98, 0.8}}), 0, kForever, {1000, 500});
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->kind, Kind::stroke);
    EXPECT_EQ(wide->crop({1000, 500}), QRect(0, 60, 1000, 380));

    // An arrow's close-up is about its tip.
    const auto arrow = MarkReference::make(kArrow, 0, kForever, {1000, 1000});
    ASSERT_TRUE(arrow);
    // Centred on 800, the width of 600 would run to 1100, so it shifts left to end at 1000. The
    // height fits: 30 + 170 = 200, the tip's y.
    EXPECT_EQ(arrow->crop({1000, 1000}), QRect(400, 30, 600, 340));
}

TEST(MarkReference, KindsFromRawValuesAreExact) {
    EXPECT_EQ(MarkReference::kindFromRawValue("Horizontal line"), Kind::horizontalLine);
    EXPECT_FALSE(MarkReference::kindFromRawValue("horizontal line"));
    EXPECT_FALSE(MarkReference::kindFromRawValue("Tap "));
    EXPECT_FALSE(MarkReference::kindFromRawValue(""));
}

TEST(MarkReference, SortedByTimeStably) {
    QList<MarkReference> made;
    const double times[] = {2, 0, 1, 0, 2};
    for (int i = 0; i < 5; ++i) {
        // The x position grows with i, which tells marks of equal time apart. made[1] and made[3]
        // share time 0 and must keep that order, as must made[0] and made[4] at 2.
        const auto r = MarkReference::make(timed({{QPointF(0.1 * (i + 1), 0.5), times[i]}}), 0, 10, {100, 100});
        ASSERT_TRUE(r);
        made.append(*r);
    }
    QList<MarkReference> sorted = made;
    MarkReference::sortByTime(sorted);
    EXPECT_EQ(sorted, QList<MarkReference>({made[1], made[3], made[2], made[0], made[4]}));
}

}  // namespace
