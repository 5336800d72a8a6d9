#include "editing/PanelFrame.h"
#include "kit/ContinuousShapes.h"

#include <QDir>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

const QString kFolder = QStringLiteral(GLIMMET_BINARY_DIR "/tests/editing/render");

// A picture with a different colour in every pixel, so a pixel taken from the wrong place shows.
QImage gradient(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, qRgb(x * 7 % 256, y * 5 % 256, (x + y) * 3 % 256));
    return image;
}

QImage ground(QSize size, qreal ratio) {
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(28, 28, 32));
    return image;
}

struct Panel {
    QRectF rect;
    qreal ratio;
};

const Panel kPanels[] = {
    {{64.95, 0, 330.09, 715}, 1}, {{10, 8, 120, 260}, 1},     {{10.5, 7.25, 121.3, 259.6}, 1},
    {{3.3, 2.6, 40.2, 44.7}, 1},  {{20.25, 4, 99.5, 210}, 2}, {{12, 6, 30, 30}, 2},
};

}  // namespace

// The picture drawn a rectangle at a time inside and through the rounded clip at the edge is the
// picture drawn through the rounded clip alone, pixel for pixel, at whole and fractional places.
TEST(PanelFrameTest, ClippedDrawingPaintsWhatTheShapesClipPaints) {
    for (const Panel& p : kPanels) {
        SCOPED_TRACE(testing::Message() << p.rect.x() << "," << p.rect.y() << " " << p.rect.width() << "x"
                                        << p.rect.height() << " at " << p.ratio);
        const QSize room(int(p.rect.right()) + 20, int(p.rect.bottom()) + 20);
        const QImage picture = gradient((p.rect.size() * p.ratio).toSize());
        const QRectF target(p.rect.topLeft(), QSizeF(picture.size()) / p.ratio);
        const QPainterPath shape = continuousRoundedRectPath(p.rect, PanelFrame::kRadius);
        // All of it, and a repaint of scattered tiles such as a playing picture's changes make.
        QRegion tiles;
        for (int y = 0; y < room.height(); y += 24)
            for (int x = (y / 24 % 2) * 16; x < room.width(); x += 32) tiles += QRect(x, y, 16, 24);
        const auto paint = [&](bool split, const QRegion& region) {
            QImage image = ground(room, p.ratio);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setClipRegion(region);
            if (split) {
                PanelFrame::drawClipped(painter, p.rect, shape, picture, target.topLeft(), region);
            } else {
                painter.setClipPath(shape, Qt::IntersectClip);
                painter.drawImage(target, picture);
            }
            return image;
        };
        const QRegion all(QRect(QPoint(), room));
        const QImage straight = paint(false, all), split = paint(true, all);
        EXPECT_EQ(split, straight);
        EXPECT_EQ(paint(true, tiles), paint(false, tiles)) << "in tiles";
        if (&p == &kPanels[0]) {
            QDir().mkpath(kFolder);
            EXPECT_TRUE(split.save(kFolder + QStringLiteral("/panel-picture-clipped.png")));
        }
        // Not a comparison of two blank images: the picture is there, and the corner cut off.
        const QPoint middle = (p.rect.center() * p.ratio).toPoint();
        EXPECT_NE(straight.pixelColor(middle), QColor(28, 28, 32));
        EXPECT_EQ(straight.pixelColor((p.rect.topLeft() * p.ratio).toPoint()), QColor(28, 28, 32));
    }
}

// Shadow and border copied into a region of many rectangles are what a copy into the region's bounds
// gives within the region, and nothing outside it.
TEST(PanelFrameTest, ChromeDrawnIntoARegionMatchesItsWholeDrawingThere) {
    for (const Panel& p : kPanels) {
        SCOPED_TRACE(testing::Message() << p.rect.x() << "," << p.rect.y() << " " << p.rect.width() << "x"
                                        << p.rect.height() << " at " << p.ratio);
        const QSize room(int(p.rect.right()) + 20, int(p.rect.bottom()) + 20);
        const QRect all(QPoint(), room);
        // The strips and corners a new picture repaints, and a few odd pieces.
        const QRect aligned = p.rect.toAlignedRect();
        const QRegion region = QRegion(aligned) - QRegion(aligned.adjusted(25, 2, -25, -2)) + QRegion(0, 0, 7, 5) +
                               QRegion(aligned.center().x(), 0, 3, room.height());
        for (const bool opaque : {false, true}) {
            const auto paint = [&](const QRegion& needed) {
                QImage image = ground(room, p.ratio);
                QPainter painter(&image);
                // As the review panel paints, which scales pictures smoothly.
                painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
                PanelChrome chrome;
                chrome.paintShadow(painter, p.rect, needed, opaque);
                chrome.paintBorder(painter, p.rect, needed, QColor(255, 59, 48, 217), 1.5);
                return image;
            };
            const QImage whole = paint(QRegion(all)), parts = paint(region);
            const QImage bare = ground(room, p.ratio);
            int differing = 0;
            for (int y = 0; y < parts.height(); ++y) {
                for (int x = 0; x < parts.width(); ++x) {
                    const bool in = region.contains(QPoint(int(x / p.ratio), int(y / p.ratio)));
                    const QRgb expected = in ? whole.pixel(x, y) : bare.pixel(x, y);
                    if (parts.pixel(x, y) != expected && ++differing <= 3)
                        ADD_FAILURE() << "opaque " << opaque << ", pixel " << x << "," << y << (in ? " in" : " out");
                }
            }
            EXPECT_NE(whole, bare) << "the chrome was drawn";
        }
    }
}

// A kept shape must follow every change of rectangle, radius or kind, and never hand back the one before.
TEST(PanelFrameTest, KeptShapesFollowEveryChange) {
    struct Step {
        QRectF rect;
        qreal radius;  // -1: a capsule
    };
    const Step steps[] = {
        {{0, 0, 330, 715}, 18},
        {{0, 0, 330, 715}, 18},
        {{0, 0, 330, 716}, 18},
        {{0.5, 0, 330, 716}, 18},
        {{0.5, 0, 330, 716}, 13},
        {{0.5, 0, 330, 716}, -1},
        {{0, 0, 2, 13}, -1},
        {{0, 0, 2, 13}, 4},
        {{10, 20, 120, 26}, -1},
        {{10, 20, 120, 26}, 0},
        {{}, 18},
    };
    RoundedShape shape;
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << step.rect.x() << "," << step.rect.y() << " " << step.rect.width() << "×"
                                        << step.rect.height() << " radius " << step.radius);
        const QPainterPath made =
            step.radius < 0 ? capsulePath(step.rect) : continuousRoundedRectPath(step.rect, step.radius);
        const QPainterPath& kept = step.radius < 0 ? shape.capsule(step.rect) : shape.rounded(step.rect, step.radius);
        EXPECT_EQ(kept, made);
    }
}
