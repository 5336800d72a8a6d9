/*
 * Pictures are encoded to PNG and decoded again, and the pixels must come back unchanged. Noise
 * and drawn pages give the encoder data that packs badly and well, and both kinds of compression
 * run on each. Qt and the ffmpeg program decode the results independently, so an error that one of
 * them tolerates can still show in the other. Further tests cover 16-bit depth, colour spaces and
 * the null picture.
 */
#include "media/PngEncoder.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <QColorSpace>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>

namespace glimmet {
namespace {

QImage noise(int width, int height, QImage::Format format) {
    QImage image(width, height, format);
    // The seed comes from the size, so a failing picture is the same on the next run.
    QRandomGenerator random(width * 31 + height);
    for (int y = 0; y < height; ++y) {
        auto* line = image.scanLine(y);
        for (qsizetype i = 0; i < image.bytesPerLine(); ++i) line[i] = static_cast<uchar>(random.bounded(256));
    }
    // The padding byte of opaque pixels is 0xff, as Qt expects.
    if (format == QImage::Format_RGB32) {
        for (int y = 0; y < height; ++y) {
            // Read as QRgb, the top byte is alpha on any byte order, so the mask needs no case for
            // the machine.
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x) line[x] |= 0xff000000;
        }
    }
    return image;
}

// The pixels as another decoder, FFmpeg's own, reads them: tightly packed 8-bit RGB or RGBA rows.
QByteArray ffmpegPixels(const QByteArray& png, bool alpha) {
    // Any failure gives an empty array, which cannot equal the expected pixels of a picture, so
    // the comparison reports it.
    TempFolder folder;
    folder.write(QStringLiteral("picture.png"), png);
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-i", folder.file(QStringLiteral("picture.png")), "-f",
                                            "rawvideo", "-pix_fmt", alpha ? "rgba" : "rgb24", "-"});
    // QProcess gathers the output while it waits, so a phone screen of about 10.8 MB does not
    // block on a full pipe.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0)
        return {};
    return ffmpeg.readAllStandardOutput();
}

// Flat grey with noisy pictures on it, rows as long as runs can be and colours that repeat a byte
// only once or twice: what the run-length coder meets on a drawn page.
QImage page(int width, int height, QImage::Format format) {
    QImage image(width, height, format);
    image.fill(QColor(23, 23, 23));
    QPainter painter(&image);
    // Noise hardly compresses, so it breaks up the long runs of the grey around it, whose bytes
    // are all 23.
    painter.drawImage(QPoint(width / 8, height / 8), noise(width / 3, height / 4, format));
    painter.fillRect(QRect(0, height / 2, width, 3), QColor(0x10, 0x10, 0x11));
    // The colour is partly transparent and blends with what lies below: over the grey it comes to
    // about 82, 82, 46, so a byte still repeats just twice.
    painter.fillRect(QRect(width / 2, height / 2 + 3, width / 2, height / 8), QColor(0x80, 0x80, 0x40, 0x90));
    // Single pixels of another grey between pairs of the page's own make short runs: three equal
    // bytes, then six, in RGB.
    for (int x = 0; x < width; x += 3) painter.fillRect(QRect(x, height - 5, 1, 5), QColor(0x7f, 0x7f, 0x7f));
    painter.end();
    return image;
}

QByteArray packed(const QImage& image, bool alpha) {
    const QImage rows = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    QByteArray bytes;
    // Qt pads rows to a multiple of four bytes, so a 333-pixel RGB row has 999 bytes in a line of
    // 1000. Copying whole lines would put padding where ffmpeg has none.
    const qsizetype rowBytes = qsizetype(rows.width()) * (alpha ? 4 : 3);
    for (int y = 0; y < rows.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(rows.constScanLine(y)), rowBytes);
    return bytes;
}

TEST(PngEncoder, EveryPixelComesBackThroughTwoDecoders) {
    // The last field tells whether the decoded picture must have an alpha channel. It follows the
    // picture's format, not whether some pixel is really transparent.
    const struct {
        const char* name;
        QImage image;
        bool alpha;
    } cases[] = {
        {"one pixel", noise(1, 1, QImage::Format_RGB32), false},
        {"one column, many strips", noise(1, 3000, QImage::Format_RGB32), false},
        {"a phone screen", noise(1290, 2796, QImage::Format_RGB32), false},
        {"odd sizes", noise(333, 1021, QImage::Format_RGB32), false},
        // Rows filtered four pixels at a time, the rest one by one: none, one and two groups.
        {"five pixels wide", noise(5, 40, QImage::Format_RGB32), false},
        {"six pixels wide", noise(6, 40, QImage::Format_RGB32), false},
        {"eleven pixels wide", noise(11, 40, QImage::Format_RGB32), false},
        {"transparency", noise(257, 700, QImage::Format_ARGB32), true},
        {"grey", noise(64, 300, QImage::Format_Grayscale8), false},
        {"a drawn page", page(1200, 2316, QImage::Format_RGB32), false},
        {"a drawn page with alpha", page(700, 500, QImage::Format_ARGB32), true},
        {"one flat colour", page(3000, 1, QImage::Format_RGB32), false},
    };
    for (const auto& c : cases) {
        for (const auto compression : {PngEncoder::Compression::standard, PngEncoder::Compression::runs}) {
            SCOPED_TRACE(std::string(c.name) + (compression == PngEncoder::Compression::runs ? " by runs" : ""));
            const QByteArray png = PngEncoder::encode(c.image, compression);
            ASSERT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
            QImage decoded;
            // Naming the format keeps Qt from trying its other decoders.
            ASSERT_TRUE(decoded.loadFromData(png, "PNG"));
            EXPECT_EQ(decoded.size(), c.image.size());
            EXPECT_EQ(decoded.hasAlphaChannel(), c.alpha);
            // The decoder may choose a pixel format of its own, so both sides are brought to a
            // common one before they are compared.
            const QImage::Format compared = c.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
            EXPECT_EQ(decoded.convertToFormat(compared), c.image.convertToFormat(compared));
            EXPECT_EQ(ffmpegPixels(png, c.alpha), packed(c.image, c.alpha));
        }
    }
}

TEST(PngEncoder, DeepPicturesKeepTheirDepth) {
    // The channels reach 39 * 1601 = 62439 and 29 * 2003 = 58087, within 16 bits. A detour through
    // 8 bits would lose their low parts and turn the blue of 7 into 0.
    QImage deep(40, 30, QImage::Format_RGBA64);
    for (int y = 0; y < deep.height(); ++y)
        for (int x = 0; x < deep.width(); ++x)
            deep.setPixelColor(x, y, QColor::fromRgba64(x * 1601, y * 2003, 7, 65535));
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(PngEncoder::encode(deep), "PNG"));
    EXPECT_EQ(decoded.convertToFormat(QImage::Format_RGBA64), deep);
}

TEST(PngEncoder, ThePicturesColourSpaceComesBackWithIt) {
    const struct {
        const char* name;
        QColorSpace space;
    } cases[] = {
        {"none", QColorSpace()},
        {"sRGB", QColorSpace(QColorSpace::SRgb)},
        {"Display P3", QColorSpace(QColorSpace::DisplayP3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage picture = noise(300, 400, QImage::Format_RGB32);
        // This only labels the picture and leaves its pixels as they are.
        picture.setColorSpace(c.space);
        QImage decoded;
        ASSERT_TRUE(decoded.loadFromData(PngEncoder::encode(picture), "PNG"));
        EXPECT_EQ(decoded.colorSpace(), c.space);
        // The pixel values must match too, so the encoder may not convert them to another space
        // while it stores the label.
        EXPECT_EQ(decoded.convertToFormat(QImage::Format_RGB32), picture.convertToFormat(QImage::Format_RGB32));
    }
}

// A null picture has no size to put in a header, so the answer is an empty array, not a PNG
// without pixels.
TEST(PngEncoder, NullPictureGivesNothing) { EXPECT_TRUE(PngEncoder::encode(QImage()).isEmpty()); }

}  // namespace
}  // namespace glimmet
