/*
 * Runs Thumbnail::load directly on files written to a temporary folder and checks the size and
 * colours of what comes back, or that nothing does. Stills are encoded in memory from a
 * two-coloured picture, while movies are made by the FFmpeg tool, which also supplies the
 * reference for rotation. The refusal tests pair bad inputs with good ones, so that an empty
 * result can be put down to the one thing that differs.
 */
#include "gallery/Thumbnail.h"

#include "support/FfmpegRun.h"
#include "support/FifoGuard.h"
#include "support/TempFolder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

using namespace glimmet;

namespace {

// Bitwise CRC-32 as PNG uses it, low bit first. 0u - (crc & 1u) is all ones when the low bit is
// set and zero otherwise, so the polynomial is mixed in without a branch.
quint32 crc32(const QByteArray& bytes) {
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Overwrites four existing bytes, so the array must already reach at + 3. For example, 60000 is
// written as 00 00 EA 60.
void putBigEndian(QByteArray& bytes, int at, quint32 value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = char((value >> (24 - 8 * i)) & 0xff);
}

// A real small PNG whose header is rewritten to declare another size, its checksum made to match.
QByteArray pngDeclaring(int width, int height) {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // Signature (8), length (4), "IHDR" (4), then width and height; the checksum covers type and data.
    putBigEndian(bytes, 16, quint32(width));
    putBigEndian(bytes, 20, quint32(height));
    // The 17 bytes from offset 12 are the 4-byte type and 13 bytes of header data, which puts the
    // checksum at 12 + 17 = 29. It must be computed after both sizes are written, or it would
    // cover the old ones.
    putBigEndian(bytes, 29, crc32(bytes.mid(12, 17)));
    return bytes;
}

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Top half red, bottom half blue, so a turn or a flip shows.
QImage twoToned(int width, int height, bool alpha = false) {
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Source mode stores the colour's alpha as it is. Blending would combine the half-clear blue
    // with what is already there.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(0, 0, width, height / 2, Qt::red);
    // The lower part takes the remainder, so an odd height leaves no unpainted line: a height of 5
    // splits into 2 and 3.
    painter.fillRect(0, height / 2, width, height - height / 2, alpha ? QColor(0, 0, 255, 128) : QColor(Qt::blue));
    return image;
}

// The wide thresholds absorb the colour loss of JPEG and of yuv420p video. A mixed colour may be
// neither reddish nor bluish.
bool reddish(QRgb c) { return qRed(c) > 180 && qBlue(c) < 80; }
bool bluish(QRgb c) { return qBlue(c) > 180 && qRed(c) < 80; }

}  // namespace

TEST(ThumbnailLoadTest, StillsComeDownToTheirLongerSideOf520AndSmallerOnesStayAsTheyAre) {
    TempFolder folder;
    struct Case {
        const char* name;
        QString file;
        QByteArray bytes;
        QSize expected;
    };
    // The shorter side is cut to a whole number: 1179 * 520 / 2556 is 239.86, and 239 is expected.
    // The 100 × 50 case guards against enlarging.
    const Case cases[] = {
        {"phone screenshot", "shot.png", encoded(twoToned(1179, 2556), "PNG"), QSize(239, 520)},
        {"wide JPEG", "wide.jpg", encoded(twoToned(2000, 1000), "JPEG"), QSize(520, 260)},
        {"small PNG", "small.png", encoded(twoToned(100, 50), "PNG"), QSize(100, 50)},
        {"PNG with alpha", "clear.png", encoded(twoToned(1040, 600, true), "PNG"), QSize(520, 300)},
        // Not an MP4 by its exact extension: the picture inside is read.
        {"no extension", "capture", encoded(twoToned(600, 600), "PNG"), QSize(520, 520)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.write(c.file, c.bytes);
        const std::optional<QImage> picture = Thumbnail::load(folder.file(c.file));
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->size(), c.expected);
        // Samples are taken a fifth of the way from the top and from the bottom, well clear of the
        // seam where scaling mixes the two colours.
        EXPECT_TRUE(reddish(picture->pixel(picture->width() / 2, picture->height() / 5)));
        const QColor bottom = picture->pixelColor(picture->width() / 2, picture->height() * 4 / 5);
        EXPECT_GT(bottom.blue(), 180);
        EXPECT_LT(bottom.red(), 80);
        if (QByteArray(c.name) == "PNG with alpha") {
            // The alpha was painted as 128; the margin of 3 allows for rounding while scaling.
            EXPECT_NEAR(bottom.alpha(), 128, 3);
        }
    }
}

TEST(ThumbnailLoadTest, AMovieShowsItsFirstFrameUprightWithin520By360) {
    TempFolder folder;
    // The stored picture is red on the left; the stream asks to be shown turned a quarter, as a phone
    // held upright records. FFmpeg's own tool shows the reference.
    ASSERT_EQ(
        runFfmpeg({"-f", "lavfi", "-i", "color=c=blue:s=640x360:r=30,drawbox=x=0:y=0:w=320:h=360:color=red:t=fill",
                   "-t", "0.5", "-pix_fmt", "yuv420p", "-c:v", "libx264", folder.file("flat.mp4")}),
        QString());
    // Copying the stream leaves the coded frames alone and adds just the rotation tag, so an
    // upright result has to come from honouring that tag.
    ASSERT_EQ(runFfmpeg({"-i", folder.file("flat.mp4"), "-c", "copy", "-metadata:s:v:0", "rotate=90",
                         folder.file("turned.mp4")}),
              QString());
    ASSERT_EQ(runFfmpeg({"-i", folder.file("turned.mp4"), "-frames:v", "1", folder.file("reference.png")}), QString());
    const QImage reference(folder.file("reference.png"));
    // Confirms that the tool applied the turn. With a reference of 640 × 360 the colour comparison
    // below would prove nothing.
    ASSERT_EQ(reference.size(), QSize(360, 640));

    const std::optional<QImage> flat = Thumbnail::load(folder.file("flat.mp4"));
    ASSERT_TRUE(flat);
    // The box is 520 × 360. The flat movie is bound by width, 360 * 520 / 640 = 292.5, and the
    // turned one by height, 360 * 360 / 640 = 202.5; both are cut down.
    EXPECT_EQ(flat->size(), QSize(520, 292));

    const std::optional<QImage> turned = Thumbnail::load(folder.file("turned.mp4"));
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->size(), QSize(202, 360));
    const QImage expected = reference.scaled(turned->size());
    // Colours are compared with the reference instead of being named here, so the direction of the
    // turn is whatever FFmpeg's tool shows.
    for (const QPointF at : {QPointF(0.5, 0.2), QPointF(0.5, 0.8), QPointF(0.2, 0.5)}) {
        const QPoint p(int(at.x() * turned->width()), int(at.y() * turned->height()));
        const QRgb ours = turned->pixel(p);
        const QRgb theirs = expected.pixel(p);
        EXPECT_EQ(reddish(ours), reddish(theirs)) << p.x() << "," << p.y();
        EXPECT_EQ(bluish(ours), bluish(theirs)) << p.x() << "," << p.y();
    }
}

TEST(ThumbnailLoadTest, BadFilesGiveNoPictureAndNeverBlock) {
    TempFolder folder;
    const QByteArray png = encoded(twoToned(64, 64), "PNG");
    folder.write("good.png", png);
    ASSERT_EQ(runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=30", "-t", "1", "-pix_fmt", "yuv420p", "-c:v",
                         "libx264", folder.file("good.mp4")}),
              QString());
    QFile good(folder.file("good.mp4"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray movie = good.readAll();
    // FFmpeg writes an MP4's index after the media data by default, so the first half of the file
    // lacks it.
    folder.write("truncated.mp4", movie.left(movie.size() / 2));
    // A real movie under a name that only differs by letter case is read as a still, which it is not.
    folder.write("movie.MP4", movie);
    // At four bytes a pixel the declared size would need 14.4 GB. The matching checksum keeps the
    // header from being rejected as damaged.
    folder.write("huge.png", pngDeclaring(60000, 60000));
    folder.write("notes.png", "not a picture\n");
    folder.write("empty.png", "");
    QDir(folder.path()).mkdir("folder.png");
    QDir(folder.path()).mkdir("folder.mp4");
    QFile::link(folder.file("good.png"), folder.file("link.png"));
    QFile::link(folder.file("good.mp4"), folder.file("link.mp4"));
    // A plain open of a FIFO for reading waits until some writer opens it, so a loader that opened
    // these pipes that way would hang. The guards are asked at the end whether they had to step
    // in.
    FifoGuard stillPipe(folder.file("pipe.png"));
    FifoGuard moviePipe(folder.file("pipe.mp4"));
    ASSERT_TRUE(stillPipe.made() && moviePipe.made());

    // The link targets load under their own names, so the refusals of link.png and link.mp4 below
    // come from the links and not from the contents.
    ASSERT_TRUE(Thumbnail::load(folder.file("good.png")));
    ASSERT_TRUE(Thumbnail::load(folder.file("good.mp4")));
    for (const char* name :
         {"truncated.mp4", "movie.MP4", "huge.png", "notes.png", "empty.png", "folder.png", "folder.mp4", "link.png",
          "link.mp4", "pipe.png", "pipe.mp4", "missing.png", "missing.mp4", ".", ".."}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Thumbnail::load(folder.file(name)));
    }
    EXPECT_FALSE(Thumbnail::load(QString()));
    EXPECT_FALSE(stillPipe.unblocked());
    EXPECT_FALSE(moviePipe.unblocked());
}

TEST(ThumbnailLoadTest, AStoreFileNameIsRefusedEvenWhenItHoldsAPicture) {
    TempFolder folder;
    // The content is a valid PNG, and the earlier "capture" case loads without any picture
    // extension, so the refusal here must come from the name.
    folder.write("Shelf.json", encoded(twoToned(32, 32), "PNG"));
    EXPECT_FALSE(Thumbnail::load(folder.file("Shelf.json")));
}

TEST(ThumbnailLoadTest, ACancelledLoadGivesNothing) {
    TempFolder folder;
    folder.write("good.png", encoded(twoToned(64, 64), "PNG"));
    const CancelToken cancel = CancelToken::make();
    // Cancelling before the load begins makes the outcome independent of how fast the file is
    // decoded.
    cancel.cancel();
    EXPECT_FALSE(Thumbnail::load(folder.file("good.png"), cancel));
}
