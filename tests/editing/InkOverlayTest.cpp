/*
 * Checks how InkOverlay draws marks: the radius and line widths of a tap and a line at two canvas
 * sizes, the growth of a bloom, the dot of an unmoved press and what stays hidden at a given time.
 * The size tests go through an InkInput widget and also compare it with MarkedMedia::draw; the
 * others fill in an InkOverlay and paint it directly. Measurements walk outwards from a known
 * point and read the bands of paint they cross.
 */
#include "editing/InkInput.h"
#include "editing/InkOverlay.h"
#include "sharing/MarkedMedia.h"
#include "store/Ink.h"
#include "support/MarkPixels.h"
#include "support/StillMark.h"
#include "support/SteppedAnimator.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace glimmet;
using glimmet::test::SteppedAnimator;

namespace {

using Mark = ClipTimeline::Mark;

// Image pixels to a point in the enlarged renderings, which lets band edges be measured to a
// fraction of a point.
constexpr int kOversample = 4;

// A settled tap, a curved stroke and a flat line.
QList<Mark> sampleMarks() {
    // The marks lie apart, so a walk left from the tap's centre or down from the middle of the
    // flat line meets no other mark.
    return {stillMark({{0.25, 0.5}}), stillMark({{0.55, 0.2}, {0.65, 0.45}, {0.8, 0.3}, {0.9, 0.55}}),
            stillMark({{0.1, 0.85}, {0.9, 0.85}})};
}

// The layer as the screen shows it, `scale` image pixels to a point, over transparency.
QImage renderLayer(InkInput& layer, int scale = 1) {
    QImage image(layer.size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The scale applies while the marks are drawn, so a larger one gives finer edges, not enlarged
    // pixels.
    painter.scale(scale, scale);
    layer.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

struct CanvasCase {
    QSize size;
    double tapRadius;
    double lineScale;
};

class InkOverlayCanvas : public ::testing::TestWithParam<CanvasCase> {};

TEST_P(InkOverlayCanvas, DrawsTheMarkStyleOnItsOwnScale) {
    const auto [size, radius, t] = GetParam();
    SteppedAnimator stepped;
    Ink ink(true, sampleMarks());
    InkInput layer(&ink, nullptr, stepped.animator());
    layer.resize(size);

    const QImage screen = renderLayer(layer);

    const QImage fine = renderLayer(layer, kOversample);
    // One and a half image pixels, expressed in points: 0.375.
    const double tolerance = 1.5 / kOversample;
    const QPoint tap(fine.width() / 4, fine.height() / 2);
    const QList<MarkBand> out = markBandsAlong(fine, tap, QPoint(-1, 0), kOversample);
    ASSERT_GE(out.size(), 7);
    EXPECT_EQ(out[3].paint, MarkPaint::core);
    // The walk from the centre crosses the ring from its inner edge to its outer one, and the
    // radius is the middle of its core. For 9.5 at line scale 1 the core runs from 7.85 to 11.15,
    // which is 3.3 wide.
    EXPECT_NEAR((out[3].from + out[4].from) / 2, radius, tolerance);
    EXPECT_NEAR(out[4].from - out[3].from, 3.3 * t, 2 * tolerance);
    EXPECT_NEAR(out[6].from - out[1].from, 6.4 * t, 2 * tolerance);

    // Starts in the middle of the line, so each band edge is at half its full width: 1.65, 2.5 and
    // 3.2 points at line scale 1.
    const QPoint line(fine.width() / 2, int(fine.height() * 0.85));
    const QList<MarkBand> across = markBandsAlong(fine, line, QPoint(0, 1), kOversample);
    ASSERT_GE(across.size(), 4);
    EXPECT_EQ(across[0].paint, MarkPaint::core);
    EXPECT_NEAR(across[1].from, 3.3 / 2 * t, tolerance);
    EXPECT_NEAR(across[2].from, 5.0 / 2 * t, tolerance);
    EXPECT_NEAR(across[3].from, 6.4 / 2 * t, tolerance);

    // What the screen shows is what a burned copy of the same size shows.
    QImage burned(size, QImage::Format_ARGB32_Premultiplied);
    burned.fill(Qt::transparent);
    QPainter painter(&burned);
    MarkedMedia::draw(ink.marks(), 0, painter);
    painter.end();
    // Exact equality, without a tolerance: a change to the drawing on one side alone fails here.
    EXPECT_EQ(screen, burned);
}

// The tap's radius follows the width, 19 points for 600: 300 wide gives 9.5 and 1200 wide gives
// 38. The line scale also doubles at 1200, but at 300 it is 1, not 0.5, so lines don't get thinner
// on the small canvas.
INSTANTIATE_TEST_SUITE_P(Sizes, InkOverlayCanvas,
                         ::testing::Values(CanvasCase{{300, 200}, 9.5, 1}, CanvasCase{{1200, 800}, 38, 2}),
                         [](const auto& info) { return std::to_string(info.param.size.width()) + "wide"; });

TEST(InkOverlay, ATapBloomsFromThreeToNineteenTimesTheScale) {
    // Ages below 0 hold the starting radius, and from 0.22 s on it stays at 19. In between it
    // overshoots, and the scan in steps of a millisecond confirms 20.6 as the peak.
    const std::pair<double, double> radii[] = {
        {-1, 3}, {0, 3}, {0.128, 20.6}, {0.22, 19}, {0.5, 19},
    };
    for (const auto& [age, radius] : radii) EXPECT_NEAR(InkOverlay::tapRadius(age, 2), 2 * radius, 0.05) << age;
    double largest = 0;
    for (double age = 0; age <= 0.22; age += 0.001) largest = std::max(largest, InkOverlay::tapRadius(age, 1));
    EXPECT_NEAR(largest, 20.6, 0.05);
}

// The radius of the only tap in a 600 x 600 overlay, read from its core.
double drawnTapRadius(const InkOverlay& overlay) {
    QImage image(600 * kOversample, 600 * kOversample, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(kOversample, kOversample);
    overlay.paint(painter, QSizeF(600, 600));
    painter.end();
    const QList<MarkBand> out = markBandsAlong(image, image.rect().center(), QPoint(1, 0), kOversample);
    // A band ends where the next one begins, so the last band can't be measured and the loop stops
    // before it. Returns 0 if no core is found.
    for (qsizetype i = 0; i + 1 < out.size(); ++i)
        if (out[i].paint == MarkPaint::core) return (out[i].from + out[i + 1].from) / 2;
    return 0;
}

TEST(InkOverlay, OnlyTheRecentTapBloomsAndNotUnderReducedMotion) {
    InkOverlay overlay;
    overlay.marks = {stillMark({{0.5, 0.5}})};
    // 0.02 s after the tap the bloom has hardly begun, so its radius is still below 12 and can't
    // be confused with the resting 19.
    overlay.now = Date{1000.02};
    overlay.recentTapAt = Date{1000};
    EXPECT_NEAR(drawnTapRadius(overlay), 19, 0.5) << "not the recent tap";
    overlay.recentTapIndex = 0;
    EXPECT_NEAR(drawnTapRadius(overlay), InkOverlay::tapRadius(0.02, 1), 0.5);
    EXPECT_LT(drawnTapRadius(overlay), 12);
    overlay.reduceMotion = true;
    EXPECT_NEAR(drawnTapRadius(overlay), 19, 0.5);
}

TEST(InkOverlay, AnUnmovedPressIsADotOfThreePointsAtAnyScale) {
    InkOverlay overlay;
    overlay.marks = {stillMark({{0.5, 0.5}})};
    // A single sample that is still active is a press that hasn't moved; without this index it
    // would be drawn as a full tap ring.
    overlay.activeMarkIndex = 0;
    QImage image(1200, 1200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    overlay.paint(painter, QSizeF(1200, 1200));
    painter.end();
    // At 1200 wide the tap scale is 2. A dot with a radius of 3 that grew with it would reach 6
    // pixels and cover the two points checked last.
    EXPECT_EQ(markPaintAt(image, 600, 600), MarkPaint::core);
    EXPECT_EQ(markPaintAt(image, 601, 601), MarkPaint::core);
    EXPECT_EQ(markPaintAt(image, 604, 600), MarkPaint::none);
    EXPECT_EQ(markPaintAt(image, 600, 596), MarkPaint::none);
}

TEST(InkOverlay, DrawsOnlyWhatShowsAtItsTime) {
    InkOverlay overlay;
    Mark late;
    // At time 2 the first sample has been reached and the second, at 3, has not. The single point
    // left of the stroke must not appear as a tap or a dot.
    late.samples = {{{0.2, 0.5}, 1}, {{0.8, 0.5}, 3}};
    overlay.marks = {late};
    overlay.time = 2;
    QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QImage empty = image;
    QPainter painter(&image);
    overlay.paint(painter, QSizeF(300, 200));
    // Painted onto the same image, so one comparison covers the unfinished stroke and the empty
    // list.
    overlay.marks.clear();
    overlay.paint(painter, QSizeF(300, 200));
    painter.end();
    EXPECT_EQ(image, empty);
}

}  // namespace
