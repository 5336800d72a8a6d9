#include "store/StillDecoder.h"

#include "platform/RegularFile.h"

#include <QImageReader>

namespace glimmet {

// Only a regular file is read, without waiting on a pipe in its place.
std::optional<QSize> StillDecoder::dimensions(const QString& path) {
    RegularFileDevice file(path);
    if (!file.device()) return std::nullopt;
    QImageReader reader(file.device());
    const QSize size = reader.size();
    if (size.width() <= 0 || size.height() <= 0) return std::nullopt;
    return size;
}

std::optional<QImage> StillDecoder::decode(const QString& path) {
    RegularFileDevice file(path);
    if (!file.device()) return std::nullopt;
    QImageReader reader(file.device());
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
