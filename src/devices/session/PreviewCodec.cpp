#include "devices/session/PreviewCodec.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace glimmet {

namespace {
// Enough for a 1080 by 1080 picture in 32 bits.
constexpr int previewAllocationLimitMb = 8;
// A screenshot or an imported picture: ample for any device screen, far below what would hurt.
constexpr int importAllocationLimitMb = 512;
constexpr qint64 importMaxPixels = qint64(importAllocationLimitMb) * 1024 * 1024 / 4;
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
    QBuffer buffer;
    buffer.setData(jpeg);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAllocationLimit(previewAllocationLimitMb);
    if (reader.format() != "jpeg") return {};
    // The header's size, before any pixel is decoded.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() < 1 || size.width() > maxPreviewDimension || size.height() < 1 ||
        size.height() > maxPreviewDimension)
        return {};
    QImage image = reader.read();
    if (image.isNull() || image.size() != size) return {};
    return image;
}

std::optional<QByteArray> PreviewCodec::toPNG(const QByteArray& data) {
    if (data.size() >= 8 && data.startsWith("\x89PNG")) return data;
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
    if (size.isValid() && (size.isEmpty() || qint64(size.width()) * size.height() > importMaxPixels))
        return std::nullopt;
    const QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, "png");
    if (!writer.write(image)) return std::nullopt;
    return png;
}

}  // namespace glimmet
