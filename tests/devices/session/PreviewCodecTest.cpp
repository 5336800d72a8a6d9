/*
 * Feeds bytes built in memory to unpack, decode, toStill and toPNG and checks the time, pixels or
 * PNG that come back. The helpers at the top make a valid picture and then change one property of
 * its file, such as its length or the size in its header, so that a test crosses one limit at a
 * time. Where two decoders are compared, qtDecoded supplies the reference. A refusal shows as a
 * null image, an empty optional or a default Unpacked, depending on the function.
 */
#include "devices/session/PreviewCodec.h"

#include "devices/session/JpegDecoder.h"
#include "store/StillDecoder.h"

#include "support/ManyScanJpeg.h"
#include "support/companion/CompanionPeer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <turbojpeg.h>

#include <cstring>
#include <limits>

namespace glimmet {
namespace {

using testing::CompanionPeer;

QImage picture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    return image;
}

QByteArray jpeg(int width, int height) { return CompanionPeer::jpegOf(picture(width, height)); }

// A picture with detail in every block, so decoders that differ anywhere show it.
QImage detailed(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Masking with 255 makes the channels wrap, which puts hard edges between neighbours: at y
        // = 0 red is 252 for x = 36 and 3 for x = 37.
        for (int x = 0; x < width; ++x) line[x] = qRgb((x * 7 + y) & 255, (x * y) & 255, (y * 5 + 40) & 255);
    }
    return image;
}

QImage qtDecoded(const QByteArray& jpeg) {
    QImage image;
    image.loadFromData(jpeg, "JPEG");
    // QImage's equality also compares the format, so the reference has to be RGB32 like the
    // codec's picture.
    return image.convertToFormat(QImage::Format_RGB32);
}

QByteArray timeBytes(double time) { return CompanionPeer::previewPayload(time, {}); }

// Pads a JPEG to the given size with comment segments right after its start marker.
QByteArray paddedJpeg(QByteArray data, qsizetype total) {
    QByteArray padding;
    qsizetype missing = total - data.size();
    while (missing > 0) {
        // A segment spans at most 65537 bytes: two for the marker and the 65535 that its 16-bit
        // length can count. That length includes its own two bytes, so a full segment has a body
        // of 65533.
        const qsizetype segment = std::min<qsizetype>(missing, 65537);
        // A remainder under 4 has no room for marker and length, so the body becomes 0 and the
        // total overshoots: with 3 bytes missing, 4 are added.
        const qsizetype body = std::max<qsizetype>(segment - 4, 0);
        QByteArray com("\xFF\xFE", 2);
        char length[2];
        qToBigEndian(static_cast<quint16>(body + 2), length);
        com.append(length, 2);
        com.append(QByteArray(body, 'p'));
        padding += com;
        missing -= com.size();
    }
    data.insert(2, padding);
    return data;
}

// Rewrites the frame size in a baseline JPEG's SOF0 header, leaving the pixels as they were.
QByteArray withHeaderSize(QByteArray data, quint16 width, quint16 height) {
    // Needs a baseline JPEG, since the offset is used as found. Behind the marker come two bytes
    // of segment length and one of sample precision, which puts the height at +5 and the width at
    // +7.
    const qsizetype sof = data.indexOf(QByteArray("\xFF\xC0", 2));
    qToBigEndian(height, data.data() + sof + 5);
    qToBigEndian(width, data.data() + sof + 7);
    return data;
}

TEST(PreviewCodec, UnpacksTimeAndPicture) {
    const PreviewCodec::Unpacked unpacked = PreviewCodec::unpack(timeBytes(1.5) + jpeg(100, 200));
    EXPECT_EQ(unpacked.frame.size(), QSize(100, 200));
    EXPECT_EQ(unpacked.time, 1.5);
}

TEST(PreviewCodec, PayloadOutsideItsBoundsUnpacksToNothing) {
    EXPECT_EQ(PreviewCodec::unpack(QByteArray(8, '\0')), PreviewCodec::Unpacked{});
    // The time takes 8 bytes, so this is one byte more than a payload with a JPEG of a full
    // mebibyte. Its valid time is dropped along with the picture.
    const QByteArray tooLong = timeBytes(1) + paddedJpeg(jpeg(10, 10), 1048577);
    ASSERT_EQ(tooLong.size(), 1048585);
    EXPECT_EQ(PreviewCodec::unpack(tooLong), PreviewCodec::Unpacked{});
}

TEST(PreviewCodec, TimeAndPictureAreJudgedApart) {
    const QByteArray picture = jpeg(10, 10);
    for (double bad : {-1.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        const PreviewCodec::Unpacked unpacked = PreviewCodec::unpack(timeBytes(bad) + picture);
        EXPECT_EQ(unpacked.time, std::nullopt) << bad;
        EXPECT_FALSE(unpacked.frame.isNull());
    }
    // -0.0 == 0.0 holds, so the equality accepts either zero; the signbit check is what shows that
    // the sign is gone.
    const PreviewCodec::Unpacked negativeZero = PreviewCodec::unpack(timeBytes(-0.0) + picture);
    ASSERT_TRUE(negativeZero.time.has_value());
    EXPECT_EQ(*negativeZero.time, 0.0);
    EXPECT_FALSE(std::signbit(*negativeZero.time));

    const PreviewCodec::Unpacked badPicture = PreviewCodec::unpack(timeBytes(3) + "not a jpeg");
    EXPECT_TRUE(badPicture.frame.isNull());
    EXPECT_EQ(badPicture.time, 3.0);
}

TEST(PreviewCodec, DecodesOnlyWithinTheDimensionLimits) {
    // Each side is tried alone with the other at 10: 1081 x 10 has far fewer pixels than the
    // accepted 1080 x 1080, so a limit on area would not do.
    EXPECT_TRUE(PreviewCodec::decode(jpeg(1081, 10)).isNull());
    EXPECT_TRUE(PreviewCodec::decode(jpeg(10, 1081)).isNull());
    EXPECT_EQ(PreviewCodec::decode(jpeg(1080, 1080)).size(), QSize(1080, 1080));
    EXPECT_EQ(PreviewCodec::decode(jpeg(1, 1)).size(), QSize(1, 1));
}

TEST(PreviewCodec, HeaderThatClaimsAHugePictureCostsNoDecoding) {
    // The data holds 16 x 16 pixels, but 60000 x 60000 at four bytes each would take 14.4 GB, so
    // the header has to be judged before a picture is allocated.
    EXPECT_TRUE(PreviewCodec::decode(withHeaderSize(jpeg(16, 16), 60000, 60000)).isNull());
    EXPECT_EQ(PreviewCodec::toPNG(withHeaderSize(jpeg(16, 16), 65000, 65000)), std::nullopt);
}

TEST(PreviewCodec, DecodeRefusesEverythingButJpeg) {
    EXPECT_TRUE(PreviewCodec::decode(CompanionPeer::pngOf(picture(10, 10))).isNull());
    EXPECT_TRUE(PreviewCodec::decode(QByteArray()).isNull());
    EXPECT_TRUE(PreviewCodec::decode(QByteArray(100, 'x')).isNull());
}

TEST(PreviewCodec, JpegOfExactlyOneMebibyteDecodesAndOneByteMoreDoesNot) {
    const QByteArray limit = paddedJpeg(jpeg(64, 48), 1048576);
    ASSERT_EQ(limit.size(), 1048576);
    EXPECT_EQ(PreviewCodec::decode(limit).size(), QSize(64, 48));
    EXPECT_TRUE(PreviewCodec::decode(paddedJpeg(jpeg(64, 48), 1048577)).isNull());
}

TEST(PreviewCodec, JpegDecodesToTheSamePixelsAsQtsReader) {
    // Neither side is a multiple of 8: 333 is 41 blocks and 5 pixels, 217 is 27 blocks and 1 row.
    // Partly used blocks at the edges are thus compared too.
    const QImage image = detailed(333, 217);
    for (const QByteArray& jpeg : {CompanionPeer::jpegOf(image, 85), progressiveJpeg(image)}) {
        const QImage decoded = PreviewCodec::decode(jpeg);
        ASSERT_FALSE(decoded.isNull());
        EXPECT_EQ(decoded, qtDecoded(jpeg));
        const std::optional<PreviewCodec::Still> still = PreviewCodec::toStill(jpeg);
        ASSERT_TRUE(still.has_value());
        EXPECT_EQ(still->picture, qtDecoded(jpeg));
    }
}

TEST(PreviewCodec, CmykJpegBecomesTheRgbQtsReaderMadeOfIt) {
    const int width = 40, height = 24;
    QByteArray inks(width * height * 4, Qt::Uninitialized);
    for (int i = 0; i < inks.size(); ++i) inks[i] = static_cast<char>((i * 37) & 255);
    tjhandle compressor = tjInitCompress();
    unsigned char* jpegBytes = nullptr;
    unsigned long jpegSize = 0;
    // With a null buffer and size 0 TurboJPEG allocates the output itself, so tjFree has to
    // release it once the bytes are copied.
    ASSERT_EQ(tjCompress2(compressor, reinterpret_cast<const unsigned char*>(inks.constData()), width, width * 4,
                          height, TJPF_CMYK, &jpegBytes, &jpegSize, TJSAMP_444, 90, 0),
              0);
    const QByteArray cmyk(reinterpret_cast<const char*>(jpegBytes), static_cast<qsizetype>(jpegSize));
    tjFree(jpegBytes);
    tjDestroy(compressor);
    const std::optional<PreviewCodec::Still> still = PreviewCodec::toStill(cmyk);
    ASSERT_TRUE(still.has_value());
    EXPECT_EQ(still->picture, qtDecoded(cmyk));
}

TEST(PreviewCodec, JpegOfThousandsOfScansIsRefused) {
    // The same picture with its few scans still decodes: what is refused is the count.
    EXPECT_FALSE(PreviewCodec::decode(manyScanJpeg(1000, 1000, 0)).isNull());
    const QByteArray frame = manyScanJpeg(1000, 1000, 20000);
    // Rules out the byte limit as the cause of the refusal below; 1000 x 1000 is within the side
    // limit as well.
    ASSERT_LE(frame.size(), PreviewCodec::maxJpegBytes);
    EXPECT_TRUE(PreviewCodec::decode(frame).isNull());
    EXPECT_TRUE(PreviewCodec::unpack(timeBytes(1) + frame).frame.isNull());

    const QByteArray screenshot = manyScanJpeg(4000, 4000, 20000);
    ASSERT_LE(screenshot.size(), 1024 * 1024);
    EXPECT_EQ(PreviewCodec::toStill(screenshot), std::nullopt);
}

// Pixels times added scans separate the cases: 1080 x 1080 x 150 is about 175 million and passes,
// x 300 is 350 million and fails; 1290 x 2796 x 40 is 144 million and passes, x 100 is 361 million
// and fails. A fixed scan count would not fit, as 150 passes at the small size and 60 fails at
// 4000 x 4000.
TEST(PreviewCodec, ScansAreBoundedByTheWorkTheyCost) {
    // Below TurboJPEG's own limit of 500, a large picture gets fewer scans than a small one.
    EXPECT_FALSE(PreviewCodec::decode(manyScanJpeg(1080, 1080, 150)).isNull());
    EXPECT_TRUE(PreviewCodec::decode(manyScanJpeg(1080, 1080, 300)).isNull());
    EXPECT_EQ(PreviewCodec::toStill(manyScanJpeg(1290, 2796, 100)), std::nullopt);
    EXPECT_NE(PreviewCodec::toStill(manyScanJpeg(1290, 2796, 40)), std::nullopt);
    EXPECT_EQ(PreviewCodec::toStill(manyScanJpeg(4000, 4000, 60)), std::nullopt);
}

// A file without quantization tables decodes with none, also after a file that had them.
TEST(PreviewCodec, ADecoderReadsEachJpegWithItsOwnTables) {
    const QByteArray whole = jpeg(16, 16);
    QByteArray bare = whole;
    // A segment's length counts its own two bytes but not the marker, so a stored 67 means 69
    // bytes to remove. The loop runs until no such marker is left.
    for (qsizetype at; (at = bare.indexOf(QByteArray("\xFF\xDB", 2))) >= 0;)
        bare.remove(at, 2 + qFromBigEndian<quint16>(bare.constData() + at + 2));
    ASSERT_LT(bare.size(), whole.size());
    EXPECT_TRUE(JpegDecoder().decode(bare, QSize(16, 16)).isNull());
    // Both files have to go through this one decoder; a fresh one holds no earlier tables that
    // could leak into the second file.
    JpegDecoder decoder;
    ASSERT_FALSE(decoder.decode(whole, QSize(16, 16)).isNull());
    EXPECT_TRUE(decoder.decode(bare, QSize(16, 16)).isNull());
}

TEST(PreviewCodec, DamagedJpegStillShowsWhatItHolds) {
    // Cut short: the decoder warns and fills in the rest, as Qt's reader did.
    const QByteArray whole = CompanionPeer::jpegOf(detailed(64, 64), 90);
    const QImage decoded = PreviewCodec::decode(whole.left(whole.size() * 2 / 3));
    ASSERT_EQ(decoded.size(), QSize(64, 64));
    // Pixel (1, 1) lies in the first block, at the start of the image data, so the cut does not
    // touch it.
    EXPECT_EQ(decoded.pixel(1, 1), qtDecoded(whole).pixel(1, 1));
}

TEST(PreviewCodec, PngPassesThroughByteForByte) {
    const QByteArray png = CompanionPeer::pngOf(picture(30, 20));
    EXPECT_EQ(PreviewCodec::toPNG(png), png);
}

TEST(PreviewCodec, JpegBecomesPngOfExactlyItsDecodedPixels) {
    const QByteArray source = CompanionPeer::jpegOf(detailed(300, 200));
    const std::optional<PreviewCodec::Still> still = PreviewCodec::toStill(source);
    ASSERT_TRUE(still.has_value());
    EXPECT_TRUE(still->png.startsWith("\x89PNG\r\n\x1a\n"));
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(still->png, "PNG"));
    EXPECT_EQ(decoded.convertToFormat(QImage::Format_RGB32), qtDecoded(source));
    EXPECT_EQ(PreviewCodec::toPNG(source), still->png);
}

TEST(PreviewCodec, ShortOrUnknownDataGivesNoPng) {
    EXPECT_EQ(PreviewCodec::toPNG(QByteArray("\x89PNG\r\n\x1a", 7)), std::nullopt);
    EXPECT_EQ(PreviewCodec::toPNG(QByteArray("no image reader knows this")), std::nullopt);
    EXPECT_EQ(PreviewCodec::toPNG(QByteArray()), std::nullopt);
}

TEST(PreviewCodec, StillNoPngReaderCouldOpenIsRefused) {
    // A picture a million pixels wide still reads back as PNG; one pixel more and it would not.
    for (const auto& [width, kept] : {std::pair{1000000, true}, std::pair{1000001, false}}) {
        SCOPED_TRACE(width);
        QImage strip(width, 1, QImage::Format_RGB32);
        strip.fill(Qt::darkCyan);
        QByteArray bmp;
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(strip.save(&buffer, "BMP"));
        const std::optional<PreviewCodec::Still> still = PreviewCodec::toStill(bmp);
        ASSERT_EQ(still.has_value(), kept);
        if (!kept) continue;
        QImage back;
        ASSERT_TRUE(back.loadFromData(still->png, "PNG"));
        EXPECT_EQ(back.size(), strip.size());
    }
}

TEST(PreviewCodec, RowsMissingFromAPictureCutShortAreBlack) {
    QImage full(64, 64, QImage::Format_RGB32);
    full.fill(QColor(200, 40, 90));
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(full.save(&buffer, "BMP"));
    // The 54-byte header and the first two rows of 64 pixels of 3 bytes; BMP stores the bottom row first.
    const QByteArray cut = bmp.left(54 + 2 * 64 * 3);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        {
            // Freed memory of the picture's size, full of a pattern a reader that skipped rows would show.
            QByteArray junk(64 * 64 * 4, 'Z');
        }
        const std::optional<PreviewCodec::Still> still = PreviewCodec::toStill(cut);
        ASSERT_TRUE(still.has_value());
        const QImage picture = still->picture.convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(picture.size(), QSize(64, 64));
        for (int y = 0; y < 64; ++y) {
            // The two rows that survive the cut are y = 63 and y = 62. Rows 0 to 61 were not in
            // the data and have to be black, not whatever the memory held.
            const QRgb expected = y >= 62 ? qRgb(200, 40, 90) : qRgb(0, 0, 0);
            for (int x = 0; x < 64; ++x) ASSERT_EQ(picture.pixel(x, y), expected) << x << ',' << y;
        }
        QImage back;
        ASSERT_TRUE(back.loadFromData(still->png, "PNG"));
        EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), picture);
    }
}

// The still cache and the export copies refuse larger stills, so they are not kept to begin with,
// whichever format brings them; refused by their headers, before any pixel is decoded.
TEST(PreviewCodec, StillLargerThanTheStillReadersOpenIsRefused) {
    // The division rounds down, so the added row gives the first height that exceeds
    // kLargestPixels at this width, and height - 1 is still within it.
    const int width = 8192, height = int(StillDecoder::kLargestPixels / width) + 1;
    // The explicit length keeps the zero bytes in the string. Signature 8, chunk length 4 and
    // chunk type 4 make 16 bytes, so the width lands at offset 16 and the height at 20.
    QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    char size[8];
    qToBigEndian(quint32(width), size);
    qToBigEndian(quint32(height), size + 4);
    png.append(size, 8).append("\x08\x02\0\0\0", 5);
    // These 18 bytes, the two sides (8), planes and depth (4) and 24 zeros add up to 54, the pixel
    // offset that 0x36 states.
    QByteArray bmp("BM\0\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0", 18);
    char dib[8];
    qToLittleEndian(qint32(width), dib);
    qToLittleEndian(qint32(height), dib + 4);
    bmp.append(dib, 8).append("\x01\0\x18\0", 4).append(QByteArray(24, '\0'));
    for (const QByteArray& data : {png, bmp, withHeaderSize(jpeg(16, 16), quint16(width), quint16(height))}) {
        SCOPED_TRACE(data.left(2).toHex().constData());
        EXPECT_EQ(PreviewCodec::toStill(data), std::nullopt);
    }
    // One row fewer, the PNG header is kept as it came.
    qToBigEndian(quint32(height - 1), png.data() + 20);
    // The 29 bytes contain no pixel data, so the match also shows that toPNG does not decode a PNG
    // before passing it on.
    EXPECT_EQ(PreviewCodec::toPNG(png), png);
}

TEST(PreviewCodec, AVectorImageIsNotDrawn) {
    const QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"
        width="8" height="8"><image xlink:href="/etc/hostname" width="8" height="8"/></svg>)";
    EXPECT_EQ(PreviewCodec::toPNG(svg), std::nullopt);
}

}  // namespace
}  // namespace glimmet
