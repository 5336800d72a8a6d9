#include "editing/ClipPlayback.h"

#include "media/FrameConverter.h"
#include "media/MovieWriter.h"
#include "platform/FileErrors.h"
#include "platform/RegularFile.h"
#include "platform/Uuid.h"
#include "store/CaptureNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QUuid>

#include <cstring>

namespace glimmet {

namespace {

int raisedToEven(int side) { return side % 2 ? side + 1 : side; }

// The picture on an even-sized canvas; the extra column or row repeats the picture's edge, so the
// encoder never sees memory that was not written.
QImage evenCanvas(const QImage& picture) {
    const int width = raisedToEven(picture.width()), height = raisedToEven(picture.height());
    if (width == picture.width() && height == picture.height()) return picture;
    QImage canvas(width, height, picture.format());
    if (canvas.isNull()) return canvas;
    const size_t rowBytes = size_t(picture.width()) * 4;
    for (int y = 0; y < height; ++y) {
        const int from = std::min(y, picture.height() - 1);
        auto* row = reinterpret_cast<quint32*>(canvas.scanLine(y));
        std::memcpy(row, picture.constScanLine(from), rowBytes);
        if (width > picture.width()) row[width - 1] = row[picture.width() - 1];
    }
    return canvas;
}

// Removes the temporary movie on every way out.
struct TemporaryFile {
    QString path;
    ~TemporaryFile() { QFile::remove(path); }
};

}  // namespace

Result<QString> ClipPlayback::stillFrame(const QString& png, const CancelToken& cancel) {
    const QFileInfo info(png);
    const auto movie = captureNames::stillFrameMovieName(info.fileName());
    if (!movie) return fileErrors::writeUnknown();
    const QString cache = info.dir().filePath(*movie);
    if (QFileInfo::exists(cache)) return cache;
    if (cancel.isCancelled()) return fileErrors::cancelled();

    // Only a regular file, read without waiting on a pipe in its place.
    RegularFileDevice file(png);
    if (!file.device()) return fileErrors::corruptFile();
    QImageReader reader(file.device());
    reader.setAutoTransform(false);
    // The header's size is checked before a pixel is decoded.
    const QSize declared = reader.size();
    if (!declared.isValid() || declared.isEmpty() || declared.width() > kLargestSide ||
        declared.height() > kLargestSide || qint64(declared.width()) * declared.height() > kLargestPixels) {
        return fileErrors::corruptFile();
    }
    reader.setAllocationLimit(int(kLargestPixels * 4 / (1024 * 1024)) + 1);
    QImage picture = reader.read();
    if (picture.isNull()) return fileErrors::corruptFile();
    picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage canvas = evenCanvas(picture);
    if (canvas.isNull()) return fileErrors::writeUnknown();

    auto rgb = media::FrameConverter::fromImage(canvas);
    if (!rgb) return fileErrors::writeUnknown();
    media::FrameConverter converter;
    auto yuv = converter.convert(*rgb, canvas.size(), AV_PIX_FMT_YUV420P);
    if (!yuv) return fileErrors::writeUnknown();
    if (cancel.isCancelled()) return fileErrors::cancelled();

    const TemporaryFile temporary{info.dir().filePath(uuidText(QUuid::createUuid()) + QStringLiteral(".mp4"))};
    {
        auto writer = media::MovieWriter::create(
            temporary.path, media::VideoEncoding{.width = canvas.width(), .height = canvas.height()});
        if (!writer) return fileErrors::writeUnknown();
        if (!writer.value()->writeVideo(*yuv, media::MediaTime{})) return fileErrors::writeUnknown();
        if (!writer.value()->writeVideo(*yuv, media::MediaTime::fraction(1, 60))) return fileErrors::writeUnknown();
        if (cancel.isCancelled()) return fileErrors::cancelled();
        if (!writer.value()->finish(media::MediaTime::fraction(1, 30))) return fileErrors::writeUnknown();
    }
    if (cancel.isCancelled()) return fileErrors::cancelled();
    // Another conversion of the same picture may have finished first; its movie is as good.
    if (!QFile::rename(temporary.path, cache) && !QFileInfo::exists(cache)) return fileErrors::writeUnknown();
    return cache;
}

}  // namespace glimmet
