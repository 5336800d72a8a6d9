/*
 * Draws test pictures with FFmpeg's lavfi sources and checks what FrameConverter makes of them:
 * size, format, time, colours and whether pixels are shared or copied. A converter keeps scalers
 * between calls, so several tests run one converter through many jobs and compare its output with
 * that of a converter made for the one job. Pooled copies are held against convert() in the same
 * way. Each test makes its own source frames and converters, so the tests do not depend on their
 * order.
 */
#include "media/FrameConverter.h"
#include "media/MediaInput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

using namespace glimmet;
using namespace glimmet::media;

namespace {

// Returns a default-made frame when the graph cannot be opened or gives no picture, so a broken
// graph shows up in the caller's own checks. The input is gone by the time the caller uses the
// frame.
VideoFrame firstFrame(const QString& graph) {
    auto input = MediaInput::open(MediaSource{QStringLiteral("lavfi"), graph, {}, false});
    if (!input) return {};
    auto frame = input.value()->nextVideoFrame();
    return frame ? *frame : VideoFrame{};
}

}  // namespace

// With a width of 1179 the colour planes must round up to 590 columns, or the last column of the
// picture would have no colour.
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
    // The two images differ by a trip through YUV with halved colour resolution, so the channels
    // agree only roughly.
    EXPECT_NEAR(a.red(), b.red(), 12);
    EXPECT_NEAR(a.green(), b.green(), 12);
    EXPECT_NEAR(a.blue(), b.blue(), 12);

    auto rgb32 = converter.toImage(*yuv, QImage::Format_RGB32);
    ASSERT_TRUE(rgb32);
    EXPECT_EQ(rgb32->format(), QImage::Format_RGB32);
    // The last point is the bottom right corner, whose odd column has no right-hand neighbour to
    // share its colour sample with.
    for (const QPoint p : {QPoint(600, 1200), QPoint(100, 100), QPoint(1178, 2555)}) {
        const QColor a = image->pixelColor(p), c = rgb32->pixelColor(p);
        // Both images come from the same YUV frame, so the margin is much tighter than the 12
        // allowed above.
        EXPECT_NEAR(c.red(), a.red(), 2);
        EXPECT_NEAR(c.green(), a.green(), 2);
        EXPECT_NEAR(c.blue(), a.blue(), 2);
    }
    // An image format the converter does not offer gives a failure, not an image in some other
    // format.
    EXPECT_FALSE(converter.toImage(*yuv, QImage::Format_Grayscale8));
}

TEST(FrameConverterTest, MatchingFrameIsReturnedWithoutCopy) {
    const VideoFrame yuv = firstFrame(QStringLiteral("testsrc2=size=64x48:rate=30"));
    // The pass-through below depends on the source already having the requested format.
    ASSERT_EQ(yuv.format(), AV_PIX_FMT_YUV420P);
    FrameConverter converter;
    auto same = converter.convert(yuv, yuv.size(), AV_PIX_FMT_YUV420P);
    ASSERT_TRUE(same);
    // Equal plane pointers show that the pixels themselves are shared; equal contents would not.
    EXPECT_EQ(same->raw()->data[0], yuv.raw()->data[0]);
    // Size and format both change here, so the same converter now has to make a new picture.
    auto scaled = converter.convert(yuv, QSize(32, 24), AV_PIX_FMT_NV12);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->size(), QSize(32, 24));
    EXPECT_EQ(scaled->format(), AV_PIX_FMT_NV12);
}

TEST(FrameConverterTest, CroppingSharesPixelsAndRefusesGrowth) {
    const VideoFrame yuv = firstFrame(QStringLiteral("testsrc2=size=64x48:rate=30"));
    const VideoFrame crop = yuv.cropped(62, 48);
    EXPECT_EQ(crop.size(), QSize(62, 48));
    // An unchanged first pointer also means the crop keeps the top left corner and drops columns
    // on the right.
    EXPECT_EQ(crop.raw()->data[0], yuv.raw()->data[0]);
    EXPECT_EQ(yuv.size(), QSize(64, 48));
    // 66 columns are more than the 64 there are, and sharing pixels leaves nowhere to take the
    // other two from.
    EXPECT_TRUE(yuv.cropped(66, 48).isNull());
}

namespace {

// Collects the picture row by row and leaves out the padding at the end of each line, so frames
// with different line sizes can be compared. It expects one byte per sample, and chromaShift
// applies to both width and height: 1 fits YUV420P.
QByteArray planeBytes(const AVFrame* frame, int planes, int chromaShift) {
    QByteArray bytes;
    for (int plane = 0; plane < planes; ++plane) {
        // Negating before and after the shift rounds up: 641 becomes 321, where a plain shift
        // would give 320 and miss the last colour column.
        const int width = plane ? -((-frame->width) >> chromaShift) : frame->width;
        const int height = plane ? -((-frame->height) >> chromaShift) : frame->height;
        for (int y = 0; y < height; ++y)
            bytes.append(reinterpret_cast<const char*>(frame->data[plane] + qsizetype(y) * frame->linesize[plane]),
                         width);
    }
    return bytes;
}

}  // namespace

// A pool's frame to draw into holds the picture as convert() makes it, whether copied or scaled, on one
// thread or shared among several, and keeps the picture's own properties.
TEST(FrameConverterTest, PooledCopiesHoldThePictureAsConvertMakesIt) {
    const VideoFrame yuv = firstFrame(QStringLiteral("testsrc2=size=1170x2532:rate=30"));
    const VideoFrame odd = firstFrame(QStringLiteral("testsrc2=size=640x360:rate=30,scale=641:361,format=yuv444p"));
    ASSERT_FALSE(yuv.isNull());
    ASSERT_EQ(odd.format(), AV_PIX_FMT_YUV444P);
    ASSERT_EQ(odd.size(), QSize(641, 361));
    struct Case {
        const VideoFrame* frame;
        QSize size;
    };
    // In turn: same size and format, shrunk, grown by one pixel each way with a format change, and
    // an odd size where only the format changes.
    const Case cases[] = {{&yuv, {1170, 2532}}, {&yuv, {586, 1266}}, {&odd, {642, 362}}, {&odd, {641, 361}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame->width() << "x" << c.frame->height() << " to " << c.size.width()
                                        << "x" << c.size.height());
        FrameConverter single;
        auto expected = single.convert(*c.frame, c.size, AV_PIX_FMT_YUV420P);
        ASSERT_TRUE(expected);
        for (const int threads : {1, 0, 3}) {
            SCOPED_TRACE(testing::Message() << threads << " threads");
            // The pool outlives both rounds, and each round lets go of its frame at the end, so
            // its pixels can be handed out again.
            FramePool pool(c.size, AV_PIX_FMT_YUV420P);
            FrameConverter converter(threads);
            // Twice, so the second finds a scaler and pixels left from the first.
            for (int round = 0; round < 2; ++round) {
                auto copy = converter.pooledCopy(*c.frame, pool);
                ASSERT_TRUE(copy);
                const AVFrame* out = copy.value().get();
                EXPECT_TRUE(av_frame_is_writable(const_cast<AVFrame*>(out)));
                // Even when size and format already match, the copy needs pixels of its own, or
                // drawing into it would change the source picture.
                EXPECT_NE(out->data[0], c.frame->raw()->data[0]);
                EXPECT_EQ(out->width, c.size.width());
                EXPECT_EQ(out->height, c.size.height());
                // Time and colour range are not in the pixels, so they have to be carried over
                // from the source frame separately.
                EXPECT_EQ(out->pts, c.frame->raw()->pts);
                EXPECT_EQ(out->color_range, c.frame->raw()->color_range);
                EXPECT_EQ(planeBytes(out, 3, 1), planeBytes(expected->raw(), 3, 1));
            }
        }
    }
    FramePool pool(QSize(64, 48), AV_PIX_FMT_YUV420P);
    FrameConverter converter;
    EXPECT_FALSE(converter.pooledCopy(VideoFrame{}, pool));
}

// One converter asked for parts of several sizes in turn, more of them than it keeps scalers for,
// and for the same ones again: each picture is the one a converter of its own makes.
TEST(FrameConverterTest, PartsOfManySizesInTurnComeOutAsEachAlone) {
    const VideoFrame yuv = firstFrame(QStringLiteral("testsrc2=size=320x640:rate=30"));
    ASSERT_EQ(yuv.format(), AV_PIX_FMT_YUV420P);
    // The second to fourth parts differ by a single pixel at the left or top edge yet have the
    // same output size, so output size alone cannot tell them apart. The first two return as the
    // seventh and eighth, and the last is one column wider than the first.
    const struct {
        QRect region;
        QSize size;
    } parts[] = {
        {{0, 0, 320, 640}, {80, 160}},  {{31, 77, 193, 109}, {76, 43}},   {{32, 77, 192, 109}, {76, 43}},
        {{31, 78, 193, 108}, {76, 43}}, {{31, 77, 193, 109}, {193, 109}}, {{5, 600, 100, 40}, {50, 20}},
        {{0, 0, 320, 640}, {80, 160}},  {{31, 77, 193, 109}, {76, 43}},   {{0, 0, 320, 640}, {81, 160}},
    };
    FrameConverter shared;
    for (int round = 0; round < 2; ++round) {
        for (const auto& part : parts) {
            SCOPED_TRACE(testing::Message()
                         << round << ": " << part.region.x() << "," << part.region.y() << " " << part.region.width()
                         << "x" << part.region.height() << " to " << part.size.width() << "x" << part.size.height());
            // The temporary converter has no scaler from an earlier part, which makes its image
            // the reference.
            auto alone = FrameConverter().toImage(yuv, part.region, part.size);
            auto turn = shared.toImage(yuv, part.region, part.size);
            ASSERT_TRUE(alone && turn);
            EXPECT_EQ(turn->size(), part.size);
            EXPECT_EQ(*turn, *alone);
        }
    }
}

// A picture made for a panel of any width shows the whole clip, from its left edge to its right: blue
// down the left, red down the right, grey between.
TEST(FrameConverterTest, PicturesShrunkToAnyWidthReachBothEdgesOfTheClip) {
    // The bars are 8 pixels wide. At a width of 33 one output pixel covers about 9.7 source
    // pixels, so the outermost pixel is mostly bar with a little grey.
    const VideoFrame edged = firstFrame(
        QStringLiteral("color=c=gray:s=320x240:rate=30,format=yuv420p,drawbox=x=0:y=0:w=8:h=240:color=blue:t=fill,"
                       "drawbox=x=312:y=0:w=8:h=240:color=red:t=fill"));
    ASSERT_FALSE(edged.isNull());
    // Asks only that one channel be twice the others, which leaves room for the grey mixed into an
    // edge pixel.
    const auto blue = [](QRgb pixel) { return qBlue(pixel) > 2 * qRed(pixel) && qBlue(pixel) > 2 * qGreen(pixel); };
    const auto red = [](QRgb pixel) { return qRed(pixel) > 2 * qBlue(pixel) && qRed(pixel) > 2 * qGreen(pixel); };
    const auto grey = [](QRgb pixel) {
        return std::abs(qRed(pixel) - qGreen(pixel)) < 12 && std::abs(qBlue(pixel) - qGreen(pixel)) < 12;
    };
    const QSize sizes[] = {{33, 60}, {34, 60}, {59, 45}, {165, 120}, {319, 239}, {41, 31}};
    FrameConverter converter;
    for (const QSize size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        QImage image = FrameConverter::paddedImage(size);
        ASSERT_TRUE(converter.convertInto(edged, image));
        // Samples about eight rows: a height of 60 gives steps of 8, from 0 to 56. The lower limit
        // of 1 keeps the loop moving should a height under 7 be added.
        for (int y = 0; y < size.height(); y += std::max(1, size.height() / 7)) {
            EXPECT_TRUE(blue(image.pixel(0, y))) << y;
            EXPECT_TRUE(red(image.pixel(size.width() - 1, y))) << y;
            EXPECT_TRUE(grey(image.pixel(size.width() / 2, y))) << y;
        }
    }
}

// One converter kept for many pictures makes its scaler once per geometry; a scaler kept for another
// geometry, format or filter must never be used.
TEST(FrameConverterTest, ConvertersUsedInTurnsMakeWhatFreshOnesMake) {
    // The two sources differ in size and in pixel format, so a scaler made for one does not fit
    // the other.
    const VideoFrame tall = firstFrame(QStringLiteral("testsrc2=size=590x1278:rate=30"));
    const VideoFrame wide = firstFrame(QStringLiteral("testsrc2=size=320x240:rate=30,format=yuv444p"));
    ASSERT_FALSE(tall.isNull());
    ASSERT_FALSE(wide.isNull());
    struct Case {
        const char* name;
        // Gives the converted picture as bytes, or an empty array when the conversion fails.
        std::function<QByteArray(FrameConverter&)> make;
    };
    // Copies the whole buffer, line ends included, so the bytes outlive the image.
    const auto bytes = [](const QImage& image) {
        return QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    };
    // The size is captured by value because it is a parameter that ends with this call. The frame
    // is captured by reference and must outlive the cases, as tall and wide do.
    const auto into = [&](const VideoFrame& frame, QSize size) {
        return [&bytes, &frame, size](FrameConverter& converter) {
            QImage image = FrameConverter::paddedImage(size);
            if (!converter.convertInto(frame, image)) return QByteArray();
            // The padding is the scaler's to scribble on.
            return bytes(image.copy());
        };
    };
    // The first two cases share an output size but not a source, so a scaler chosen by output size
    // alone would give wrong bytes in the second.
    const Case cases[] = {
        {"shrunk into an image", into(tall, {165, 357})},
        {"shrunk from another source", into(wide, {165, 357})},
        {"at its own size", into(tall, {590, 1278})},
        {"grown", into(wide, {641, 481})},
        {"a region shrunk",
         [&](FrameConverter& converter) {
             auto image = converter.toImage(tall, QRect(10, 20, 300, 400), {150, 200});
             return image ? bytes(image->copy()) : QByteArray();
         }},
        {"as RGB888",
         [&](FrameConverter& converter) {
             auto image = converter.toImage(wide);
             return image ? bytes(*image) : QByteArray();
         }},
        {"as RGB32",
         [&](FrameConverter& converter) {
             auto image = converter.toImage(wide, QImage::Format_RGB32);
             return image ? bytes(*image) : QByteArray();
         }},
        {"to planar YUV",
         [&](FrameConverter& converter) {
             auto frame = converter.convert(tall, {296, 640}, AV_PIX_FMT_YUV420P);
             return frame ? planeBytes(frame->raw(), 3, 1) : QByteArray();
         }},
    };
    std::vector<QByteArray> fresh;
    for (const Case& c : cases) {
        FrameConverter converter;
        fresh.push_back(c.make(converter));
        // Without this check, a conversion that fails both fresh and shared would compare as two
        // equal empty arrays.
        ASSERT_FALSE(fresh.back().isEmpty()) << c.name;
    }
    FrameConverter shared;
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            // Here the scaler last used belongs to another case, and in round two all the other
            // cases have run since this one.
            EXPECT_EQ(cases[i].make(shared), fresh[i]) << cases[i].name << ", round " << round + 1;
            // The same again at once, from the scaler kept.
            EXPECT_EQ(cases[i].make(shared), fresh[i]) << cases[i].name << " again, round " << round + 1;
        }
    }
}
