#include "devices/session/PreviewCodec.h"

#include "devices/session/JpegDecoder.h"
#include "media/PngEncoder.h"
#include "store/StillDecoder.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace glimmet {

namespace {
// A screenshot or an imported picture: ample for any device screen, far below what would hurt.
constexpr int importAllocationLimitMb = 512;
// A still larger than the app's still readers open would be kept as a file it cannot show or copy.
constexpr qint64 importMaxPixels = StillDecoder::kLargestPixels;
// libpng, and so Qt, refuses to read a PNG wider or taller than this; a still beyond it would be
// kept as a file no one can open again.
constexpr int importMaxSide = 1000000;

bool keepable(const QSize& size) {
    return size.width() <= importMaxSide && size.height() <= importMaxSide &&
           qint64(size.width()) * size.height() <= importMaxPixels;
}
}  // namespace

PreviewCodec::Unpacked PreviewCodec::unpack(const QByteArray& payload) {
    if (payload.size() < 9 || payload.size() > maxPayloadBytes) return {};
    const quint64 bits = qFromBigEndian<quint64>(payload.constData());
    double time = 0;
    std::memcpy(&time, &bits, sizeof time);
    Unpacked unpacked;
    unpacked.frame = decode(payload.mid(8));
    if (std::isfinite(time) && time >= 0) unpacked.time = time == 0 ? 0.0 : time;  // -0 reads as 0
    return unpacked;
}

QImage PreviewCodec::decode(const QByteArray& jpeg) {
    if (jpeg.isEmpty() || jpeg.size() > maxJpegBytes) return {};
    JpegDecoder decoder;
    // The header's size, before any pixel is decoded.
    const std::optional<QSize> size = decoder.size(jpeg);
    if (!size || size->width() > maxPreviewDimension || size->height() > maxPreviewDimension) return {};
    return decoder.decode(jpeg, *size);
}

std::optional<QByteArray> PreviewCodec::toPNG(const QByteArray& data) {
    std::optional<Still> still = toStill(data);
    if (!still) return std::nullopt;
    return std::move(still->png);
}

std::optional<PreviewCodec::Still> PreviewCodec::toStill(const QByteArray& data) {
    if (data.size() >= 8 && data.startsWith("\x89PNG")) {
        // The size in the header chunk, which comes first.
        if (data.size() >= 24 && data.mid(12, 4) == "IHDR" &&
            !keepable(QSize(int(std::min<quint32>(qFromBigEndian<quint32>(data.constData() + 16), INT_MAX)),
                            int(std::min<quint32>(qFromBigEndian<quint32>(data.constData() + 20), INT_MAX)))))
            return std::nullopt;
        return Still{data, {}};
    }
    if (JpegDecoder::looksLikeJpeg(data)) {
        JpegDecoder decoder;
        const std::optional<QSize> size = decoder.size(data);
        if (!size || !keepable(*size)) return std::nullopt;
        QImage picture = decoder.decode(data, *size);
        if (picture.isNull()) return std::nullopt;
        QByteArray png = PngEncoder::encode(picture);
        if (png.isEmpty()) return std::nullopt;
        return Still{std::move(png), std::move(picture)};
    }
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAllocationLimit(importAllocationLimitMb);
    if (!reader.canRead()) return std::nullopt;
    // A vector image may name other files on this machine for the renderer to load; received
    // and imported captures are pictures, so only raster formats are drawn.
    const QByteArray format = reader.format();
    if (format == "svg" || format == "svgz") return std::nullopt;
    const QSize size = reader.size();
    if (size.isValid() && (size.isEmpty() || !keepable(size))) return std::nullopt;
    // A file cut short leaves the rows it lacks as the reader found them: fresh heap memory, which
    // would be kept in the PNG. Handed a cleared picture of the size and format they will make, the
    // readers fill that one instead, so what is missing is black.
    QImage picture;
    const QImage::Format pixels = reader.imageFormat();
    if (size.isValid() && pixels != QImage::Format_Invalid &&
        qint64(size.width()) * size.height() * QImage::toPixelFormat(pixels).bitsPerPixel() / 8 <=
            qint64(importAllocationLimitMb) * 1024 * 1024) {
        picture = QImage(size, pixels);
        picture.fill(0);
    }
    if (!reader.read(&picture)) picture = QImage();
    if (picture.isNull() || !keepable(picture.size())) return std::nullopt;
    QByteArray png = PngEncoder::encode(picture);
    if (png.isEmpty()) return std::nullopt;
    return Still{std::move(png), std::move(picture)};
}

}  // namespace glimmet
