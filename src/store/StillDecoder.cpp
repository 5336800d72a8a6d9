#include "store/StillDecoder.h"

#include <QFileInfo>
#include <QImageReader>

namespace glimmet {

std::optional<QSize> StillDecoder::dimensions(const QString& path) {
    if (!QFileInfo(path).isFile()) return std::nullopt;
    QImageReader reader(path);
    const QSize size = reader.size();
    if (size.width() <= 0 || size.height() <= 0) return std::nullopt;
    return size;
}

std::optional<QImage> StillDecoder::decode(const QString& path) {
    if (!QFileInfo(path).isFile()) return std::nullopt;
    QImageReader reader(path);
    reader.setAllocationLimit(kAllocationLimitMb);
    const QSize size = reader.size();
    // The header is outside input: refuse a claimed size before allocating for it.
    if (size.isValid() && static_cast<qint64>(size.width()) * size.height() > kLargestPixels) return std::nullopt;
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return std::nullopt;
    return image;
}

}  // namespace glimmet
