#include "media/FrameConverter.h"
#include "media/MediaInput.h"

#include <gtest/gtest.h>

using namespace glimmet;
using namespace glimmet::media;

namespace {

VideoFrame firstFrame(const QString& graph) {
    auto input = MediaInput::open(MediaSource{QStringLiteral("lavfi"), graph, {}, false});
    if (!input) return {};
    auto frame = input.value()->nextVideoFrame();
    return frame ? *frame : VideoFrame{};
}

}  // namespace

TEST(FrameConverterTest, ConvertsOddSizedPicturesToPlanarYuv) {
    const VideoFrame rgba = firstFrame(QStringLiteral("testsrc2=size=1179x2556:rate=30,format=rgba"));
    ASSERT_FALSE(rgba.isNull());
    ASSERT_EQ(rgba.size(), QSize(1179, 2556));
    FrameConverter converter;
    auto yuv = converter.convert(rgba, rgba.size(), AV_PIX_FMT_YUV420P);
    ASSERT_TRUE(yuv);
    EXPECT_EQ(yuv->size(), QSize(1179, 2556));
    EXPECT_EQ(yuv->format(), AV_PIX_FMT_YUV420P);
    EXPECT_EQ(yuv->timeMicroseconds(), rgba.timeMicroseconds());

    // Converting to an image and back keeps the picture close to the original.
    auto image = converter.toImage(*yuv);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(1179, 2556));
    auto direct = converter.toImage(rgba);
    ASSERT_TRUE(direct);
    // Away from sharp edges, where halved colour resolution shows.
    const QColor a = image->pixelColor(600, 1200), b = direct->pixelColor(600, 1200);
    EXPECT_NEAR(a.red(), b.red(), 12);
    EXPECT_NEAR(a.green(), b.green(), 12);
    EXPECT_NEAR(a.blue(), b.blue(), 12);

    auto rgb32 = converter.toImage(*yuv, QImage::Format_RGB32);
    ASSERT_TRUE(rgb32);
    EXPECT_EQ(rgb32->format(), QImage::Format_RGB32);
    for (const QPoint p : {QPoint(600, 1200), QPoint(100, 100), QPoint(1178, 2555)}) {
        const QColor a = image->pixelColor(p), c = rgb32->pixelColor(p);
        EXPECT_NEAR(c.red(), a.red(), 2);
        EXPECT_NEAR(c.green(), a.green(), 2);
        EXPECT_NEAR(c.blue(), a.blue(), 2);
    }
    EXPECT_FALSE(converter.toImage(*yuv, QImage::Format_Grayscale8));
}

TEST(FrameConverterTest, MatchingFrameIsReturnedWithoutCopy) {
    const VideoFrame yuv = firstFrame(QStringLiteral("testsrc2=size=64x48:rate=30"));
    ASSERT_EQ(yuv.format(), AV_PIX_FMT_YUV420P);
    FrameConverter converter;
    auto same = converter.convert(yuv, yuv.size(), AV_PIX_FMT_YUV420P);
    ASSERT_TRUE(same);
    EXPECT_EQ(same->raw()->data[0], yuv.raw()->data[0]);
    auto scaled = converter.convert(yuv, QSize(32, 24), AV_PIX_FMT_NV12);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->size(), QSize(32, 24));
    EXPECT_EQ(scaled->format(), AV_PIX_FMT_NV12);
}

TEST(FrameConverterTest, CroppingSharesPixelsAndRefusesGrowth) {
    const VideoFrame yuv = firstFrame(QStringLiteral("testsrc2=size=64x48:rate=30"));
    const VideoFrame crop = yuv.cropped(62, 48);
    EXPECT_EQ(crop.size(), QSize(62, 48));
    EXPECT_EQ(crop.raw()->data[0], yuv.raw()->data[0]);
    EXPECT_EQ(yuv.size(), QSize(64, 48));
    EXPECT_TRUE(yuv.cropped(66, 48).isNull());
}
