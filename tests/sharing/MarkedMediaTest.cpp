#include "sharing/MarkedMedia.h"
#include "platform/FileErrors.h"
#include "support/MarkPixels.h"
#include "support/StillMark.h"
#include "support/TempFolder.h"
#include "store/MarkStyle.h"

#include <QColorSpace>
#include <QImage>
#include <QPainter>

#include <limits>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

using Mark = ClipTimeline::Mark;

// Half-transparent blue, so a burned copy shows whether the picture's alpha survives.
const QColor kPicture(20, 60, 230, 128);

// Equal up to the rounding of one trip through premultiplied alpha.
bool nearlyEqual(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1 &&
           std::abs(a.blue() - b.blue()) <= 1 && a.alpha() == b.alpha();
}

bool nearlyEqual(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!nearlyEqual(a.pixelColor(x, y), b.pixelColor(x, y))) return false;
    return true;
}

QString writePicture(const TempFolder& folder, const QString& name, QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(kPicture);
    const QString path = folder.file(name);
    image.save(path, "PNG");
    return path;
}

TEST(MarkedMedia, BurnsPersistentMarksUprightIntoAPngCopy) {
    TempFolder folder;
    const QString source = writePicture(folder, "shot.png", {1200, 800});
    const QList<Mark> marks = {
        stillMark({{0.25, 0.25}}),                  // a tap: a ring of radius 38 about (300, 200)
        stillMark({{0.1, 0.8}, {0.9, 0.8}}),        // a line at y = 640
        stillMark({{0.1, 0.5}, {0.9, 0.5}}, 1e12),  // ended, however late: never burned
    };
    ASSERT_TRUE(MarkedMedia::picture(source, marks, folder.file("copy.png")));

    const QImage copy(folder.file("copy.png"));
    ASSERT_EQ(copy.size(), QSize(1200, 800));
    ASSERT_TRUE(copy.hasAlphaChannel());
    const auto at = [&](int x, int y) { return markPaintAt(copy, x, y, kPicture); };
    EXPECT_EQ(at(300, 200), MarkPaint::none);
    EXPECT_TRUE(nearlyEqual(copy.pixelColor(300, 200), kPicture));
    EXPECT_EQ(at(338, 200), MarkPaint::core);
    EXPECT_EQ(at(300, 162), MarkPaint::core);
    EXPECT_EQ(at(300, 238), MarkPaint::core);
    // Across the line, m = 2: core to 3.3, outline to 5, halo to 6.4 points from its centre.
    EXPECT_EQ(at(600, 640), MarkPaint::core);
    EXPECT_EQ(at(600, 642), MarkPaint::core);
    EXPECT_EQ(at(600, 644), MarkPaint::outline);
    EXPECT_EQ(at(600, 645), MarkPaint::halo);
    EXPECT_EQ(at(600, 648), MarkPaint::none);
    EXPECT_EQ(at(600, 400), MarkPaint::none);
    EXPECT_TRUE(nearlyEqual(copy.pixelColor(600, 400), kPicture));
}

TEST(MarkedMedia, WithoutMarksToBurnTheCopyIsThePicture) {
    TempFolder folder;
    const QString source = writePicture(folder, "shot.png", {30, 20});
    for (const QList<Mark>& marks : {QList<Mark>{}, QList<Mark>{stillMark({{0.5, 0.5}}, 0.75)}}) {
        ASSERT_TRUE(MarkedMedia::picture(source, marks, folder.file("copy.png")));
        EXPECT_TRUE(nearlyEqual(QImage(folder.file("copy.png")), QImage(source)));
    }
}

TEST(MarkedMedia, AnOpaquePictureWithoutMarksComesBackPixelForPixelInItsColourSpace) {
    for (const QColorSpace& space : {QColorSpace(), QColorSpace(QColorSpace::DisplayP3)}) {
        SCOPED_TRACE(space.description().toStdString());
        TempFolder folder;
        QImage picture(301, 211, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x % 256, (y * 7) % 256, (x * y) % 256));
        picture.setColorSpace(space);
        ASSERT_TRUE(picture.save(folder.file("shot.png"), "PNG"));
        ASSERT_TRUE(MarkedMedia::picture(folder.file("shot.png"), {}, folder.file("copy.png")));
        const QImage copy(folder.file("copy.png"));
        EXPECT_EQ(copy.convertToFormat(QImage::Format_RGB32), picture);
        EXPECT_EQ(copy.colorSpace(), space);
    }
}

TEST(MarkedMedia, UnreadableInputFailsAsCorruptAndWritesNothing) {
    TempFolder folder;
    folder.write("text.png", "not an image");
    // A PNG header claiming 60000 x 60000 pixels with no real data behind it.
    folder.write("huge.png", QByteArray::fromHex("89504e470d0a1a0a0000000d494844520000ea600000ea60080600000080d27542"
                                                 "0000000c49444154789c6360a03d00000064000186643c35"));
    folder.write("kept.png", "the copy made before");
    const QList<Mark> marks = {stillMark({{0.5, 0.5}})};
    for (const char* name : {"text.png", "huge.png", "missing.png"}) {
        const Result<void> result = MarkedMedia::picture(folder.file(name), marks, folder.file("new.png"));
        ASSERT_FALSE(result) << name;
        EXPECT_EQ(result.failure(), fileErrors::corruptFile()) << name;
        EXPECT_FALSE(folder.exists("new.png")) << name;
        EXPECT_FALSE(MarkedMedia::picture(folder.file(name), marks, folder.file("kept.png")));
        EXPECT_EQ(folder.read("kept.png"), "the copy made before");
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 3) << "no temporary file is left behind";
}

TEST(MarkedMedia, AWriteFailurePassesThrough) {
    TempFolder folder;
    const QString source = writePicture(folder, "shot.png", {30, 20});
    const Result<void> result = MarkedMedia::picture(source, {}, folder.file("missing/copy.png"));
    ASSERT_FALSE(result);
    EXPECT_NE(result.failure(), fileErrors::corruptFile());
    EXPECT_FALSE(QFileInfo::exists(folder.file("missing")));
}

// The copy is the picture with every persistent mark stroked straight over it by one painter, pixel
// for pixel: however the burning is arranged, no halo, edge or overlap may come out otherwise.
TEST(MarkedMedia, TheCopyIsThePictureWithItsMarksStrokedStraightOverIt) {
    const QList<Mark> marks = {
        stillMark({{0.3, 0.4}}),                                      // a tap
        stillMark({{0.32, 0.42}}),                                    // a tap over the first one's ring
        stillMark({{0, 0}}),                                          // a tap in the corner, mostly outside
        stillMark({{1, 0.5}}),                                        // a tap on the right edge
        stillMark({{0.1, 0.9}, {0.9, 0.1}}),                          // a line across the taps
        stillMark({{0.05, 1}, {0.5, 0.97}, {0.95, 1}}),               // a curve along the bottom edge
        stillMark({{0.2, 0.2}, {0.4, 0.1}, {0.6, 0.3}, {0.7, 0.2}}),  // a longer stroke
        stillMark({{0.6, 0.6}, {0.6, 0.6}}),                          // a stroke that never moved: a dot
        stillMark({{0.5, 0.5}, {0.7, 0.7}}, 3.0),                     // ended: not burned
    };
    const QSize sizes[] = {{300, 200}, {640, 480}, {1301, 707}};
    for (const QSize size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        TempFolder folder;
        // A gradient whose alpha falls to the right, so blending shows in every channel.
        QImage picture(size, QImage::Format_ARGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                picture.setPixelColor(x, y,
                                      QColor(x % 256, (3 * y) % 256, (x + y) % 256, 255 - (x * 200) / size.width()));
        ASSERT_TRUE(picture.save(folder.file("shot.png"), "PNG"));

        QImage expected = QImage(folder.file("shot.png")).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        {
            QPainter painter(&expected);
            MarkStyle(QRectF(QPointF(), QSizeF(size))).paint(painter, marks, std::numeric_limits<double>::max());
        }
        const Result<QByteArray> png = MarkedMedia::encodePicture(folder.file("shot.png"), marks);
        ASSERT_TRUE(png);
        const QImage copy = QImage::fromData(*png, "PNG").convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(copy.size(), size);
        EXPECT_EQ(copy, expected.convertToFormat(QImage::Format_ARGB32));
    }
}

TEST(MarkedMedia, DrawCoversTheWholeImageAndRestoresThePainter) {
    QImage image(300, 150, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::green, 9));
    const QTransform transform = painter.transform();
    MarkedMedia::draw({stillMark({{0.1, 0.2}}), stillMark({{0.5, 0.9}, {0.9, 0.9}}, 2.0)}, 1.0, painter);
    EXPECT_EQ(painter.pen(), QPen(Qt::green, 9));
    EXPECT_EQ(painter.transform(), transform);
    painter.end();
    // k = 0.5: the tap about (30, 30) has a radius of 9.5, the lines keep their widths of 6.4, 5 and 3.3.
    EXPECT_EQ(markPaintAt(image, 39, 30), MarkPaint::core);
    EXPECT_EQ(markPaintAt(image, 30, 30), MarkPaint::none);
    EXPECT_EQ(markPaintAt(image, 45, 30), MarkPaint::none);
    EXPECT_EQ(markPaintAt(image, 200, 135), MarkPaint::core);
    EXPECT_NE(markPaintAt(image, 200, 137), MarkPaint::none);
}

}  // namespace
