#include "store/MarkStyle.h"
#include "support/MarkPixels.h"
#include "support/StillMark.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

using Mark = ClipTimeline::Mark;

// Marks are drawn eight times larger than their area so each stroke's edge falls within an eighth of a point.
constexpr int kOversample = 8;

QImage paintOversampled(QSizeF area, const QList<Mark>& marks) {
    QImage image((area * kOversample).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(kOversample, kOversample);
    MarkStyle(QRectF(QPointF(), area)).paint(painter, marks, 0);
    return image;
}

QList<MarkBand> bandsAlong(const QImage& image, QPoint start, QPoint step) {
    return markBandsAlong(image, start, step, kOversample);
}

struct StyleCase {
    QSizeF area;
    double tapRadius;
    double lineScale;
};

class MarkStyleSizes : public ::testing::TestWithParam<StyleCase> {};

TEST_P(MarkStyleSizes, LinesKeepTheirFloorWhileTapsShrink) {
    const auto [area, radius, m] = GetParam();
    const double tolerance = 1.5 / kOversample;

    // A flat line across the middle, walked downward from its centre line.
    const QImage line = paintOversampled(area, {stillMark({{0.1, 0.5}, {0.9, 0.5}})});
    const QList<MarkBand> across = bandsAlong(line, QPoint(line.width() / 2, line.height() / 2), QPoint(0, 1));
    ASSERT_GE(across.size(), 4);
    EXPECT_EQ(across[0].paint, MarkPaint::core);
    EXPECT_EQ(across[1].paint, MarkPaint::outline);
    EXPECT_NEAR(across[1].from, 3.3 / 2 * m, tolerance);
    EXPECT_EQ(across[2].paint, MarkPaint::halo);
    EXPECT_NEAR(across[2].from, 5.0 / 2 * m, tolerance);
    EXPECT_EQ(across[3].paint, MarkPaint::none);
    EXPECT_NEAR(across[3].from, 6.4 / 2 * m, tolerance);

    // A tap: a ring whose core runs along the radius.
    const QImage tap = paintOversampled(area, {stillMark({{0.5, 0.5}})});
    const QPoint centre(tap.width() / 2, tap.height() / 2);
    const QList<MarkBand> out = bandsAlong(tap, centre, QPoint(1, 0));
    ASSERT_GE(out.size(), 7);
    EXPECT_EQ(out[0].paint, MarkPaint::none);
    EXPECT_EQ(out[3].paint, MarkPaint::core);
    EXPECT_NEAR(out[3].from, radius - 3.3 / 2 * m, tolerance);
    EXPECT_EQ(out[4].paint, MarkPaint::outline);
    EXPECT_NEAR(out[4].from, radius + 3.3 / 2 * m, tolerance);
    EXPECT_EQ(out[6].paint, MarkPaint::none);
    EXPECT_NEAR(out[6].from, radius + 6.4 / 2 * m, tolerance);
}

INSTANTIATE_TEST_SUITE_P(Areas, MarkStyleSizes,
                         ::testing::Values(StyleCase{{300, 200}, 9.5, 1}, StyleCase{{600, 600}, 19, 1},
                                           StyleCase{{1200, 800}, 38, 2}, StyleCase{{500, 1500}, 47.5, 2.5}),
                         [](const auto& info) {
                             const QSizeF area = info.param.area;
                             return std::to_string(int(area.width())) + "x" + std::to_string(int(area.height()));
                         });

TEST(MarkStyle, EachMarkIsFinishedBeforeTheNextSoALaterHaloCoversAnEarlierCore) {
    // A vertical stroke, then a horizontal one crossing it; on the vertical's centre line, 2.85 points from
    // the horizontal one, only the later mark's halo can show.
    const QSizeF area(300, 300);
    const QImage image =
        paintOversampled(area, {stillMark({{0.5, 0.1}, {0.5, 0.9}}), stillMark({{0.1, 0.5}, {0.9, 0.5}})});
    const int x = image.width() / 2, y = image.height() / 2;
    EXPECT_EQ(markPaintAt(image, x, y - int(2.85 * kOversample)), MarkPaint::halo);
    EXPECT_EQ(markPaintAt(image, x, y - int(20 * kOversample)), MarkPaint::core);
}

TEST(MarkStyle, PlacesPointsOnItsAreaAndLeavesThePainterAsItWas) {
    // Detail sheets draw on the picture fitted into a row, away from the origin.
    const MarkStyle style(QRectF(100, 50, 400, 200));
    EXPECT_EQ(style.place(QPointF(0.25, 0.5)), QPointF(200, 150));

    QImage image(600, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const QPen pen(Qt::green, 7);
    painter.setPen(pen);
    painter.setBrush(Qt::red);
    // A stroke whose points all coincide still shows as a dot of its round caps.
    style.paint(painter, {stillMark({{0.25, 0.5}, {0.75, 0.5}}), stillMark({{0.25, 0.25}, {0.25, 0.25}})}, 0);
    EXPECT_EQ(painter.pen(), pen);
    EXPECT_EQ(painter.brush(), QBrush(Qt::red));
    EXPECT_FALSE(painter.testRenderHint(QPainter::Antialiasing));
    painter.end();
    EXPECT_EQ(markPaintAt(image, 300, 150), MarkPaint::core);
    EXPECT_EQ(markPaintAt(image, 150, 150), MarkPaint::none);
    EXPECT_EQ(markPaintAt(image, 200, 100), MarkPaint::core);
    EXPECT_EQ(markPaintAt(image, 200, 106), MarkPaint::none);
}

}  // namespace
