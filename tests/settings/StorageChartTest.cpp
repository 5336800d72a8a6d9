/*
 * Checks the storage chart from its arithmetic to its pixels. A summary becomes four slices in the
 * order shelf, shared, trash, cache; their sum is the denominator, and the slices become arcs
 * around the ring. The same slice index is used for rows, hovering and the animated look of a
 * segment. The later tests render the widget and sample colours on the ring, or step the animation
 * by hand to look at it half way.
 */
#include "settings/StorageChart.h"

#include "kit/GlimmetColor.h"
#include "support/QtWait.h"
#include "support/SettingsPalettes.h"

#include <QDir>

#include "support/SteppedAnimator.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace glimmet;

namespace {

StorageSummary summaryOf(std::int64_t shelf, std::int64_t shared, std::int64_t trash, std::int64_t cache) {
    StorageSummary s;
    s.shelfBytes = shelf;
    s.sharedBytes = shared;
    s.trashBytes = trash;
    s.cacheBytes = cache;
    return s;
}

// Arc ends are fractions of a full turn, clockwise from the top. An absent category still has a
// place: its arc is empty and sits where the one before it ended, at 0 or at 1.
struct ArcCase {
    const char* name;
    StorageSummary summary;
    double denominator;
    std::array<StorageArc, 4> arcs;
};

}  // namespace

TEST(StorageChart, SegmentsFromTheTopInCategoryOrder) {
    // Neighbouring arcs are pulled in by 0.003 at each end, so a quarter from 0.25 to 0.5 becomes
    // 0.253 to 0.497. The one per cent slice gives up 0.0025 at each end instead, a quarter of its
    // 0.01 share. A category that fills the ring has no gap. With nothing stored the denominator
    // is 1, which keeps the division defined.
    const ArcCase cases[] = {
        {"all zero", summaryOf(0, 0, 0, 0), 1, {{{0, 0}, {0, 0}, {0, 0}, {0, 0}}}},
        {"one category whole", summaryOf(0, 0, 500, 0), 500, {{{0, 0}, {0, 0}, {0, 1}, {1, 1}}}},
        {"one byte", summaryOf(1, 0, 0, 0), 1, {{{0, 1}, {1, 1}, {1, 1}, {1, 1}}}},
        {"one per cent", summaryOf(99, 1, 0, 0), 100, {{{0.003, 0.987}, {0.99 + 0.0025, 1 - 0.0025}, {1, 1}, {1, 1}}}},
        {"quarters",
         summaryOf(25, 25, 25, 25),
         100,
         {{{0.003, 0.247}, {0.253, 0.497}, {0.503, 0.747}, {0.753, 0.997}}}},
    };
    for (const ArcCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto slices = storageSlices(c.summary);
        EXPECT_EQ(storageDenominator(slices), c.denominator);
        const auto arcs = storageArcs(slices);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(arcs[i].from, c.arcs[i].from, 1e-12) << i;
            EXPECT_NEAR(arcs[i].to, c.arcs[i].to, 1e-12) << i;
        }
    }
}

TEST(StorageChart, ATinyCategoryStaysAShortArc) {
    // The trash share is about a millionth of the turn, so taking 0.003 off each end would turn
    // the arc inside out.
    const auto arcs = storageArcs(storageSlices(summaryOf(1'000'000, 0, 1, 0)));
    EXPECT_FALSE(arcs[2].empty());
    EXPECT_LT(arcs[2].from, arcs[2].to);
}

TEST(StorageChart, TitlesAndTexts) {
    StorageSummary s = summaryOf(0, 0, 0, 0);
    auto slices = storageSlices(s);
    EXPECT_EQ(slices[0].title, "Shelf");
    EXPECT_EQ(slices[1].title, "Shared & exports");
    EXPECT_EQ(slices[2].title, "Trash");
    EXPECT_EQ(slices[3].title, "Cache & temp files");
    // A single draft is enough to change the first title; the file count of the cache slice comes
    // from cacheCount.
    s.draftCount = 1;
    s.cacheCount = 7;
    slices = storageSlices(s);
    EXPECT_EQ(slices[0].title, "Shelf & drafts");
    EXPECT_EQ(slices[3].files, 7);

    // Sizes use decimal units, so 1,500,000 bytes read as 1.5 MB. Zero is written in KB, while one
    // byte is spelled out in the singular.
    const std::pair<std::int64_t, const char*> bytes[] = {{0, "0 KB"}, {1, "1 byte"}, {1'500'000, "1.5 MB"}};
    for (const auto& [count, text] : bytes) EXPECT_EQ(storageByteText(count), text) << count;
    const std::pair<std::int64_t, const char*> files[] = {{0, "0 files"}, {1, "1 file"}, {2, "2 files"}};
    for (const auto& [count, text] : files) EXPECT_EQ(storageFilesText(count), text) << count;
}

TEST(StorageChart, HoverIsClearedOnlyByTheRowThatSetIt) {
    StorageChart chart;
    StorageSummary s = summaryOf(3000, 2000, 1000, 0);
    s.trashFiles = 1;
    s.shelfFiles = 4;
    chart.setSummary(s);
    EXPECT_EQ(chart.ring()->valueText(), "6 KB");
    EXPECT_EQ(chart.ring()->countText(), "5 files");

    // The pointer can enter row 2 before row 1 reports that it left. That late leave must not wipe
    // the newer hover.
    chart.rowEntered(1);
    chart.rowEntered(2);
    chart.rowLeft(1);
    EXPECT_EQ(chart.hovered(), 2);
    EXPECT_EQ(chart.ring()->valueText(), "1 KB");
    EXPECT_EQ(chart.ring()->countText(), "1 file");
    // The ring's visible texts now show trash alone, but its accessible description keeps the
    // total: 3000 + 2000 + 1000 bytes and 4 + 1 files.
    EXPECT_EQ(chart.ring()->accessibleName(), "Total storage");
    EXPECT_EQ(chart.ring()->accessibleDescription(), "6 KB, 5 files");
    EXPECT_EQ(chart.row(2)->accessibleName(), "Trash");
    EXPECT_EQ(chart.row(2)->accessibleDescription(), "1 KB, 1 file");

    chart.rowLeft(2);
    EXPECT_FALSE(chart.hovered());
    EXPECT_EQ(chart.ring()->valueText(), "6 KB");
}

namespace {

// Shows the chart, waits for its movement to end and returns the picture, also saving it under the
// build folder. Sampling before the chart is still would read colours from the middle of an
// animation.
QImage render(StorageChart& chart, const QString& name) {
    chart.setPalette(settingsTestPalette(SettingsScheme::light));
    chart.setAutoFillBackground(true);
    chart.resize(420, 170);
    chart.show();
    spinFor(100);
    waitUntil([&] { return !chart.isMoving(); }, 5000);
    const QImage image = chart.grab().toImage();
    const QString folder = QStringLiteral(GLIMMET_BINARY_DIR "/tests/settings/renders");
    QDir().mkpath(folder);
    image.save(folder + u'/' + name + QStringLiteral(".png"));
    return image;
}

// A point on the ring at `turn` (fraction clockwise from the top) and `radius` from its centre.
QColor ringPixel(const QImage& image, const StorageChart& chart, double turn, double radius) {
    // The ring's centre is taken as (75, 75) in its own coordinates. A turn of 0 points straight
    // up and 0.25 to the right, because y grows downwards; the result is scaled since the image is
    // addressed in device pixels.
    const QPointF centre = QPointF(chart.ring()->mapTo(&chart, QPoint(75, 75)));
    const double angle = turn * 2 * M_PI;
    const QPointF at = centre + QPointF(std::sin(angle) * radius, -std::cos(angle) * radius);
    return image.pixelColor((at * image.devicePixelRatio()).toPoint());
}

}  // namespace

TEST(StorageChart, RingAtZeroWholeAndWithTrashHovered) {
    StorageChart chart;
    const QImage zero = render(chart, QStringLiteral("storage-chart-zero"));
    EXPECT_NE(ringPixel(zero, chart, 0.5, 65).rgb(), GlimmetColor::amber().rgb());

    chart.setSummary(summaryOf(4'000'000, 0, 0, 0));
    const QImage whole = render(chart, QStringLiteral("storage-chart-whole"));
    for (double turn : {0.0, 0.25, 0.5, 0.75})
        EXPECT_EQ(ringPixel(whole, chart, turn, 65).rgb(), GlimmetColor::amber().rgb()) << turn;

    // Shelf the first half, trash the last quarter.
    chart.setSummary(summaryOf(2'000'000, 1'000'000, 1'000'000, 0));
    // With 4 MB in all, shelf covers 0 to 0.5, shared 0.5 to 0.75 and trash 0.75 to 1. So 0.875
    // samples the middle of trash and 0.25 the middle of shelf.
    chart.rowEntered(2);
    const QImage hovered = render(chart, QStringLiteral("storage-chart-trash-hovered"));
    EXPECT_EQ(ringPixel(hovered, chart, 0.875, 65).rgb(), GlimmetColor::red().rgb());
    // Only the focused segment reaches past the track's width.
    EXPECT_EQ(ringPixel(hovered, chart, 0.875, 65 + 7.5).rgb(), GlimmetColor::red().rgb());
    EXPECT_NE(ringPixel(hovered, chart, 0.25, 65 + 7.5).rgb(), GlimmetColor::amber().rgb());
    // The others are dimmed.
    EXPECT_NE(ringPixel(hovered, chart, 0.25, 65).rgb(), GlimmetColor::amber().rgb());
}

TEST(StorageChart, SegmentsMoveToANewSummaryAndHoverSprings) {
    for (bool reduce : {false, true}) {
        test::SteppedAnimator animator(reduce);
        StorageChart chart;
        chart.setSummary(summaryOf(1'000'000, 0, 0, 0));
        // Lets the first summary settle, so that the movement measured below starts from a full
        // ring.
        animator.run(1);
        ASSERT_DOUBLE_EQ(chart.look(0).arc.to, 1.0);

        chart.setSummary(summaryOf(1'000'000, 1'000'000, 0, 0));
        chart.rowEntered(1);
        // Under reduced motion nothing is stepped after the change, so the checks after this block
        // require the final look at once.
        if (!reduce) {
            animator.run(0.16);
            // Half way in time, the ease-in-out is half way in value.
            EXPECT_NEAR(chart.look(0).arc.to, 0.75 - 0.003 / 2, 0.02);
            EXPECT_GT(chart.look(1).width, 13);
            EXPECT_LT(chart.look(1).width, 17.5);
            animator.run(1);
        }
        EXPECT_FALSE(chart.isMoving()) << reduce;
        EXPECT_DOUBLE_EQ(chart.look(0).arc.to, 0.5 - 0.003);
        EXPECT_NEAR(chart.look(1).width, 17, 1e-3);
        EXPECT_NEAR(chart.look(0).opacity, 0.28, 1e-3);
        EXPECT_NEAR(chart.look(1).tint, 0.11, 1e-4);
    }
}
