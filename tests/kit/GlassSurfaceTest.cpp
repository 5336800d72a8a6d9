/*
 * Follows the glass look from its colours to painted pixels, then checks two layout helpers.
 * glassColors turns an optional tint into a fill and a hairline colour, surfaceShapePath turns a
 * rectangle and an optional radius into an outline, and GlassSurface paints with both, either
 * directly or as a widget. The layout tests never show their widgets, so they activate the layouts
 * by hand before reading any geometry.
 */
#include "kit/ContinuousShapes.h"
#include "kit/GlassGroup.h"
#include "kit/GlassSurface.h"
#include "kit/GlimmetColor.h"
#include "kit/SoftEdges.h"

#include <QHBoxLayout>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

TEST(GlassColorsTest, WithoutTintWhiteFillAndHairline) {
    const GlassColors c = glassColors(std::nullopt);
    // rgb() leaves out the alpha, which is checked separately.
    EXPECT_EQ(c.fill.rgb(), QColor(Qt::white).rgb());
    EXPECT_NEAR(c.fill.alphaF(), 0.09, 1e-3);
    EXPECT_NEAR(c.hairline.alphaF(), 0.16, 1e-3);
}

TEST(GlassColorsTest, TintAtItsTwoOpacities) {
    const GlassColors c = glassColors(GlimmetColor::amber());
    EXPECT_EQ(c.fill.rgb(), GlimmetColor::amber().rgb());
    EXPECT_NEAR(c.fill.alphaF(), 0.28, 1e-3);
    EXPECT_NEAR(c.hairline.alphaF(), 0.5, 1e-3);
}

TEST(GlassColorsTest, ATintWithItsOwnOpacityIsMultipliedAgain) {
    const GlassColors c = glassColors(withOpacity(Qt::white, 0.14));
    // A tint's own alpha scales the usual opacity instead of replacing it: 0.14 * 0.28 is about
    // 0.039 for the fill, and 0.14 * 0.5 is 0.07 for the hairline.
    EXPECT_NEAR(c.fill.alphaF(), 0.14 * 0.28, 1e-3);
    EXPECT_NEAR(c.hairline.alphaF(), 0.14 * 0.5, 1e-3);
}

TEST(SurfaceShapeTest, ZeroRadiusIsASquareRectangleOnlyNoRadiusIsACapsule) {
    const QRectF rect(0, 0, 100, 40);
    // Zero and no radius are different inputs: zero keeps even the outermost corner filled.
    EXPECT_TRUE(surfaceShapePath(rect, 0.0).contains(QPointF(0.5, 0.5)));
    // The capsule end has a radius of 20 around (20, 20). This point is about 25 away and falls
    // outside; (20, 2) is 18 away and falls inside.
    EXPECT_FALSE(surfaceShapePath(rect, std::nullopt).contains(QPointF(2, 2)));
    EXPECT_TRUE(surfaceShapePath(rect, std::nullopt).contains(QPointF(20, 2)));
    // A continuous corner of radius 12 leaves the very corner out but keeps the edge straight further in.
    const QPainterPath rounded = surfaceShapePath(rect, 12.0);
    EXPECT_FALSE(rounded.contains(QPointF(1, 1)));
    EXPECT_TRUE(rounded.contains(QPointF(20, 0.5)));
    EXPECT_EQ(rounded.boundingRect(), rect);
}

TEST(SurfaceShapeTest, OversizedContinuousRadiusFallsBackToARoundEnd) {
    // A radius of 20 uses up the whole half side of 20, leaving no room for a longer continuous
    // curve.
    const QPainterPath path = continuousRoundedRectPath(QRectF(0, 0, 40, 40), 20);
    EXPECT_TRUE(path.contains(QPointF(20, 20)));
    // About 24 from the centre, so a round end of radius 20 leaves it out.
    EXPECT_FALSE(path.contains(QPointF(3, 3)));
}

QImage paintSurface(std::optional<QColor> tint, std::optional<qreal> radius) {
    QImage image(120, 60, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, so it must be cleared before its alpha can be measured.
    image.fill(Qt::transparent);
    QPainter p(&image);
    // The shape covers rows 10 to 49 and leaves a margin of 10 around it, so paint spilling over
    // the edge would show.
    GlassSurface::paint(p, QRectF(10, 10, 100, 40), glassColors(tint), radius);
    return image;
}

TEST(GlassSurfaceTest, HairlineLiesInsideTheShape) {
    const QImage image = paintSurface(std::nullopt, 0.0);
    // Nothing beyond the edge but the rasteriser's antialiasing dust.
    for (int x = 0; x < image.width(); ++x) {
        EXPECT_LE(qAlpha(image.pixel(x, 9)), 5) << x;
        EXPECT_LE(qAlpha(image.pixel(x, 50)), 5) << x;
    }
    // The edge row carries fill plus the hairline, the middle only the fill.
    EXPECT_GT(qAlpha(image.pixel(60, 10)), qAlpha(image.pixel(60, 30)));
    // 0.09 * 255 is about 23, the fill alone.
    EXPECT_NEAR(qAlpha(image.pixel(60, 30)), 0.09 * 255, 1.5);
}

TEST(GlassSurfaceTest, WidgetPaintsItsShapeBehindChildren) {
    GlassSurface surface;
    surface.resize(80, 30);
    surface.setTint(GlimmetColor::amber());
    const QImage image = surface.grab().toImage();
    EXPECT_NEAR(qAlpha(image.pixel(40, 15)), 0.28 * 255, 1.5);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "a capsule without a corner radius";
    surface.setCornerRadius(0.0);
    // The same corner pixel that was empty in the capsule is now covered.
    EXPECT_GT(qAlpha(surface.grab().toImage().pixel(0, 0)), 0);
}

TEST(GlassGroupTest, LaysChildrenOutInARowWithItsSpacing) {
    GlassGroup group(8);
    auto* a = new QWidget;
    auto* b = new QWidget;
    a->setFixedSize(30, 30);
    b->setFixedSize(40, 20);
    group.addWidget(a);
    group.addWidget(b);
    group.resize(group.sizeHint());
    // Positions are assigned only when the layout is activated; until then both children would
    // report their old places.
    group.layout()->activate();
    // The first child ends at x 30 if it starts at 0, so the second is then expected at 38.
    EXPECT_EQ(b->x() - (a->x() + a->width()), 8);
    EXPECT_EQ(b->geometry().center().y(), a->geometry().center().y()) << "centred vertically";
}

TEST(SoftEdgeBarTest, BarSitsOnABlackBandAlongItsEdgeAndTheContentKeepsTheRest) {
    auto* content = new QWidget;
    auto* bar = new QWidget;
    bar->setFixedSize(60, 24);
    SoftEdgeBar edge(Qt::BottomEdge, content, bar);
    edge.resize(200, 120);
    edge.layout()->activate();
    // Order matters: the outer layout first gives the band its size, then the band's own layout
    // can centre the bar in it.
    edge.band()->layout()->activate();
    EXPECT_EQ(edge.band()->geometry(), QRect(0, 96, 200, 24));
    // QRect::bottom() is the last row inside, so content of height 96 ends at 95, directly above
    // the band.
    EXPECT_EQ(content->geometry().bottom(), 95);
    // The bar's geometry is relative to the band, hence the comparison with rect() and not
    // geometry().
    EXPECT_EQ(bar->geometry().center().x(), edge.band()->rect().center().x());
    EXPECT_NEAR(SoftEdgeBar::bandColor().alphaF(), 0.28, 1e-3);
    EXPECT_EQ(SoftEdgeBar::bandColor().rgb(), QColor(Qt::black).rgb());

    auto* topContent = new QWidget;
    auto* topBar = new QWidget;
    topBar->setFixedSize(60, 24);
    SoftEdgeBar top(Qt::TopEdge, topContent, topBar);
    top.resize(200, 120);
    // Only the band and the content are read below, so the band's inner layout need not be
    // activated.
    top.layout()->activate();
    EXPECT_EQ(top.band()->geometry().top(), 0);
    // The content starts right below the band, which is as high as the bar, 24.
    EXPECT_EQ(topContent->geometry().top(), 24);
}

}  // namespace
