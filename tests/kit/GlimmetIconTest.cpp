/*
 * Tests icon painting by reading the alpha of single pixels, both from the static paint functions
 * and from a grabbed widget. White is drawn on a transparent image, so alpha alone tells whether a
 * pixel is covered. The animated cases create a SteppedAnimator before the icon and move its clock
 * by hand, which makes the frame between record and stop repeatable.
 */
#include "kit/GlimmetIcon.h"
#include "support/SteppedAnimator.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace glimmet;
using glimmet::test::SteppedAnimator;

namespace {

struct StrokeCase {
    qreal side;
    qreal width;
};

class StrokeWidthTest : public ::testing::TestWithParam<StrokeCase> {};

// The width is 2.15 units of the 24-unit grid, scaled with the side but never under 1.6. Side 18
// gives 1.6125, just above the floor; side 16 would give about 1.43 and is raised to 1.6.
TEST_P(StrokeWidthTest, FollowsTheSideWithAFloor) {
    EXPECT_NEAR(GlimmetIcon::strokeWidth(GetParam().side), GetParam().width, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Sides, StrokeWidthTest,
                         ::testing::Values(StrokeCase{16, 1.6}, StrokeCase{12, 1.6}, StrokeCase{18, 1.6125},
                                           StrokeCase{24, 2.15}, StrokeCase{32, 2.15 * 32 / 24}));

// The image must be cleared first, since a QImage made from a size starts with undefined pixels.
QImage render(const std::function<void(QPainter&)>& draw, int side = 24) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    draw(painter);
    return image;
}

int alphaAt(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)); }

TEST(GlimmetIconTest, RecordIsADotInARingAndStopARoundedSquare) {
    const QImage record =
        render([](QPainter& p) { GlimmetIcon::paint(p, QRectF(0, 0, 24, 24), GlimmetGlyph::record, Qt::white); });
    const QImage stop =
        render([](QPainter& p) { GlimmetIcon::paint(p, QRectF(0, 0, 24, 24), GlimmetGlyph::stop, Qt::white); });
    // Ring at radius 9.5 from the centre, dot of radius 5, square of side 16.
    EXPECT_GT(alphaAt(record, 12, 2), 200);
    // The pixel's centre is 6.5 above the middle: beyond the dot's radius of 5 and short of the
    // ring's inner edge at about 8.4.
    EXPECT_EQ(alphaAt(record, 12, 5), 0) << "gap between ring and dot";
    EXPECT_EQ(alphaAt(record, 12, 12), 255);
    EXPECT_EQ(alphaAt(stop, 12, 2), 0) << "the ring of stop is transparent";
    EXPECT_EQ(alphaAt(stop, 12, 5), 255);
    // The pixel's centre is 4.5 off on both axes, about 6.4 from the middle, so a dot of radius 5
    // misses it and a square reaching 8 covers it. This makes it the pixel that tells the two
    // shapes apart.
    EXPECT_EQ(alphaAt(stop, 7, 7), 255) << "inside the square, outside the dot";
    EXPECT_EQ(alphaAt(record, 7, 7), 0);
}

TEST(GlimmetIconTest, SolidPartsFillEvenOdd) {
    const QImage image = render(
        [](QPainter& p) { GlimmetIcon::paint(p, QRectF(0, 0, 48, 48), GlimmetGlyph::noteFilled, Qt::white); }, 48);
    // At side 48 a grid unit is two pixels, so this is near grid point (7.5, 11) and the next
    // probe near (12, 6).
    EXPECT_EQ(alphaAt(image, 15, 22), 0) << "a dot is a hole";
    EXPECT_EQ(alphaAt(image, 24, 12), 255);
}

TEST(GlimmetIconTest, NoSpaceDrawsNothing) {
    const QImage image = render([](QPainter& p) {
        GlimmetIcon::paint(p, QRectF(4, 4, 0, 10), GlimmetGlyph::plus, Qt::white);
        GlimmetIcon::paintRecordStop(p, QRectF(4, 4, 10, 0), 0.5, Qt::white);
    });
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) ASSERT_EQ(alphaAt(image, x, y), 0);
}

TEST(GlimmetIconTest, RecordMorphsIntoStopUnderTheDrivingAnimation) {
    SteppedAnimator stepped;
    GlimmetIcon icon(GlimmetGlyph::record, 24);
    icon.setColor(QColor(Qt::white));
    icon.setGlyph(GlimmetGlyph::stop, Animation::island());
    // The glyph reported changes at once; only the drawing lags behind.
    EXPECT_EQ(icon.glyph(), GlimmetGlyph::stop);
    // The step has to land inside the morph. If Animation::island() changes its timing, the strict
    // bounds below may need another moment.
    stepped.clock()->advance(1.0 / 30);
    const QImage midway = icon.grab().toImage();
    // Part way: the ring is fading but there, the body is between the dot and the square.
    EXPECT_GT(alphaAt(midway, 12, 2), 0);
    const QImage record =
        render([](QPainter& p) { GlimmetIcon::paint(p, QRectF(0, 0, 24, 24), GlimmetGlyph::record, Qt::white); });
    EXPECT_LT(alphaAt(midway, 12, 2), alphaAt(record, 12, 2));
    EXPECT_GT(alphaAt(midway, 7, 7), 0);
    EXPECT_LT(alphaAt(midway, 7, 7), 255);
    stepped.run(2);
    const QImage done = icon.grab().toImage();
    EXPECT_EQ(alphaAt(done, 12, 2), 0);
    EXPECT_EQ(alphaAt(done, 7, 7), 255);
}

TEST(GlimmetIconTest, WithoutASizeTakesTheLargestSquare) {
    GlimmetIcon icon(GlimmetGlyph::stop);
    icon.setColor(QColor(Qt::white));
    icon.resize(60, 30);
    const QImage image = icon.grab().toImage();
    // A 30-point stop square (side 16 of 24 units: 20 points) centred in the 60 × 30 widget.
    EXPECT_EQ(qAlpha(image.pixel(30, 15)), 255);
    // The square spans x from 20 to 40 and y from 5 to 25, so this probe is just inside its left
    // edge and the next just outside.
    EXPECT_EQ(qAlpha(image.pixel(21, 15)), 255);
    EXPECT_EQ(qAlpha(image.pixel(18, 15)), 0);
    EXPECT_EQ(qAlpha(image.pixel(30, 3)), 0);
}

TEST(GlimmetIconTest, OtherGlyphChangesAreImmediate) {
    SteppedAnimator stepped;
    GlimmetIcon icon(GlimmetGlyph::record, 24);
    icon.setGlyph(GlimmetGlyph::plus, Animation::island());
    EXPECT_TRUE(stepped.animator()->isIdle());
    // The icon shows plus by now, so this change starts from plus and not from record.
    icon.setGlyph(GlimmetGlyph::stop, Animation::island());
    EXPECT_TRUE(stepped.animator()->isIdle()) << "from plus to stop is a replacement, not a morph";
}

}  // namespace
