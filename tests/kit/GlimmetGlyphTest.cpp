/*
 * Holds the glyph enum, its raw names, its vector paths and their fitting into a rectangle to one
 * hand-written table and a set of known grid points. The table tests walk the enum by index and
 * look at the cached paths on the 24 by 24 grid. The shape tests then scale those paths into other
 * rectangles and compare the result with the grid geometry. The last group probes single points to
 * show where inner subpaths cut holes.
 */
#include "kit/GlimmetGlyph.h"
#include "kit/GlimmetGlyphShape.h"

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

struct GlyphCase {
    const char* rawValue;
    bool hasOutline;
    bool hasSolid;
};

// In case order; which of the two paths each glyph draws.
const GlyphCase kGlyphTable[] = {
    {"brandMark", true, true},    {"screenshot", true, true}, {"record", true, true},    {"stop", false, true},
    {"narrate", true, false},     {"shelf", true, false},     {"back", true, false},     {"collapse", true, false},
    {"close", true, false},       {"more", false, true},      {"play", false, true},     {"pause", false, true},
    {"trim", true, false},        {"waveform", true, false},  {"reset", true, false},    {"note", true, true},
    {"noteFilled", false, true},  {"plus", true, false},      {"scribble", true, false}, {"usb", true, false},
    {"lock", true, false},        {"iphone", true, false},    {"ipad", true, false},     {"qr", true, true},
    {"check", true, false},       {"bolt", false, true},      {"restore", true, false},  {"delete", true, false},
    {"photoMissing", true, true},
};

// The parameter is an index and not a glyph, because the same number has to pick the row in
// kGlyphTable and the entry in allGlyphs().
class GlyphTableTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(GlyphTableTest, CaseOrderRawValueAndPathsOnTheGrid) {
    const std::size_t index = GetParam();
    const GlyphCase& c = kGlyphTable[index];
    // Row and enum order must match: a glyph inserted in the middle of the enum needs its row at
    // the same place, or the rows after it fail.
    const GlimmetGlyph glyph = allGlyphs()[index];
    EXPECT_EQ(glyphRawValue(glyph), QString::fromLatin1(c.rawValue));
    // Together with the line before, this proves the round trip from glyph to name and back.
    EXPECT_EQ(glyphFromRawValue(QString::fromLatin1(c.rawValue)), glyph);

    const GlyphPaths paths = cachedGlyphPaths(glyph);
    EXPECT_EQ(!paths.outline.isEmpty(), c.hasOutline);
    EXPECT_EQ(!paths.solid.isEmpty(), c.hasSolid);
    const QRectF grid(0, 0, 24, 24);
    for (const QPainterPath* path : {&paths.outline, &paths.solid}) {
        if (path->isEmpty()) continue;
        const QRectF bounds = path->boundingRect();
        // Width and height are added so that a long, thin path passes, while one collapsed to a
        // point fails.
        EXPECT_GT(bounds.width() + bounds.height(), 1);
        EXPECT_TRUE(grid.contains(bounds))
            << bounds.left() << "," << bounds.top() << " " << bounds.right() << "," << bounds.bottom();
    }
    // Even-odd filling is what makes an inner subpath a hole. The rule is checked for glyphs
    // without a solid part too.
    EXPECT_EQ(paths.solid.fillRule(), Qt::OddEvenFill);
    // The cache holds what building gives.
    const GlyphPaths built = buildGlyphPaths(glyph);
    EXPECT_EQ(built.outline, paths.outline);
    EXPECT_EQ(built.solid, paths.solid);
}

// The end of Range is excluded, so the indexes run from 0 to kGlyphCount - 1. The raw values
// become test names, which gtest requires to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(AllGlyphs, GlyphTableTest, ::testing::Range<std::size_t>(0, kGlyphCount),
                         [](const auto& info) { return std::string(kGlyphTable[info.param].rawValue); });

TEST(GlimmetGlyphTest, ThereAreTwentyNineCasesEndingWithPhotoMissing) {
    // Indexing the table up to kGlyphCount relies on this equality; a glyph added without a row
    // would read past the table's end.
    EXPECT_EQ(std::size(kGlyphTable), kGlyphCount);
    EXPECT_EQ(allGlyphs().back(), GlimmetGlyph::photoMissing);
    EXPECT_EQ(glyphFromRawValue("photoMissing"), GlimmetGlyph::photoMissing);
}

TEST(GlimmetGlyphTest, OnlyExactNamesMakeAGlyph) {
    // These cover a mere prefix, wrong case, an empty name, a leading space and the enumerator's
    // spelling: delete is a C++ keyword, so the enumerator has an underscore that the raw value
    // lacks.
    for (const char* bad : {"photo", "PhotoMissing", "photomissing", "", " record", "delete_"})
        EXPECT_EQ(glyphFromRawValue(QString::fromLatin1(bad)), std::nullopt) << bad;
}

TEST(GlimmetGlyphTest, HashesByRawValue) {
    // The seed has to reach the string hash as well, hence a seed other than zero on both sides.
    EXPECT_EQ(qHash(GlimmetGlyph::delete_, 7), qHash(QStringLiteral("delete"), 7));
}

TEST(GlyphShapeTest, NoSpaceGivesAnEmptyPath) {
    // One side of zero is enough to leave no space, and negative sides count as none rather than
    // mirroring the glyph.
    for (const QRectF& rect : {QRectF(0, 0, 0, 0), QRectF(0, 0, 24, 0), QRectF(0, 0, -24, -24)})
        EXPECT_TRUE(fittedGlyphPath(GlimmetGlyph::check, GlyphPart::outline, rect).isEmpty());
}

TEST(GlyphShapeTest, PartTheGlyphLeavesEmptyStaysEmpty) {
    EXPECT_TRUE(fittedGlyphPath(GlimmetGlyph::stop, GlyphPart::outline, QRectF(0, 0, 48, 48)).isEmpty());
    EXPECT_TRUE(fittedGlyphPath(GlimmetGlyph::close, GlyphPart::solid, QRectF(0, 0, 48, 48)).isEmpty());
    // At 24 by 24 the scale is 1 and the centre is (12, 12), so the fitted path must equal the
    // cached one exactly.
    const GlimmetGlyphShape shape{GlimmetGlyph::stop, GlyphPart::solid};
    EXPECT_EQ(shape.path(QRectF(0, 0, 24, 24)), cachedGlyphPaths(GlimmetGlyph::stop).solid);
}

TEST(GlyphShapeTest, WideRectangleCentresTheGlyphAtItsHeight) {
    const QRectF grid = cachedGlyphPaths(GlimmetGlyph::record).outline.boundingRect();
    const QRectF fitted =
        fittedGlyphPath(GlimmetGlyph::record, GlyphPart::outline, QRectF(0, 0, 48, 24)).boundingRect();
    // The shorter side sets the scale, min(48, 24) / 24 = 1. The centre moves from x = 12 to x =
    // 24, which shifts the glyph by 12 and leaves its size alone.
    EXPECT_NEAR(fitted.left(), grid.left() + 12, 1e-9);
    EXPECT_NEAR(fitted.width(), grid.width(), 1e-9);
    EXPECT_NEAR(fitted.top(), grid.top(), 1e-9);
}

TEST(GlyphShapeTest, ScaledIntoAnyRectangleAboutItsCentre) {
    // A grid point (x, y) lands at (midX + s·(x − 12), midY + s·(y − 12)).
    const QPainterPath fitted = fittedGlyphPath(GlimmetGlyph::plus, GlyphPart::outline, QRectF(10, 20, 32, 48));
    const QRectF bounds = fitted.boundingRect();
    const qreal s = 32.0 / 24;
    // The rectangle's centre is (26, 44) and its shorter side 32. The plus starts at grid 4, so
    // its left edge is 26 - 8 · 4/3, about 15.33, and its 16 units become about 21.33 wide.
    EXPECT_NEAR(bounds.left(), 26 + s * (4 - 12), 1e-9);
    EXPECT_NEAR(bounds.top(), 44 + s * (4 - 12), 1e-9);
    EXPECT_NEAR(bounds.width(), s * 16, 1e-9);
}

struct HoleCase {
    GlimmetGlyph glyph;
    QPointF point;  // grid point inside an inner subpath
    bool filled;
};

class EvenOddTest : public ::testing::TestWithParam<HoleCase> {};

TEST_P(EvenOddTest, InnerSubpathsAreHolesOnlyInsideAnotherSubpath) {
    const HoleCase& c = GetParam();
    // QPainterPath::contains follows the path's fill rule: a point inside two nested subpaths is
    // crossed an even number of times and counts as outside.
    EXPECT_EQ(cachedGlyphPaths(c.glyph).solid.contains(c.point), c.filled);
}

// The same point (7.5, 10.9) is a hole in noteFilled but filled in note, whose solid part has no
// bubble around the dots.
INSTANTIATE_TEST_SUITE_P(Holes, EvenOddTest,
                         ::testing::Values(HoleCase{GlimmetGlyph::noteFilled, {7.5, 10.9}, false},
                                           HoleCase{GlimmetGlyph::noteFilled, {12, 10.9}, false},
                                           HoleCase{GlimmetGlyph::noteFilled, {12, 6}, true},  // the bubble itself
                                           HoleCase{GlimmetGlyph::brandMark, {10.6, 12.9}, false},
                                           HoleCase{GlimmetGlyph::brandMark, {14.7, 12.35}, false},
                                           HoleCase{GlimmetGlyph::brandMark, {16, 14}, true},
                                           HoleCase{GlimmetGlyph::note, {7.5, 10.9}, true},
                                           HoleCase{GlimmetGlyph::more, {12, 12}, true}));

}  // namespace
