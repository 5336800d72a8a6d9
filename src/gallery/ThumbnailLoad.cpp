#include "gallery/Thumbnail.h"

#include "media/FirstKeyframe.h"
#include "platform/RegularFile.h"
#include "platform/SafeName.h"
#include "store/StillDecoder.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <vector>

namespace glimmet {

namespace {

// The largest size of `size`'s shape inside `box`, never larger than `size` itself.
QSize boundedBy(QSize size, QSize box) {
    if (size.width() <= box.width() && size.height() <= box.height()) return size;
    QSize scaled = size.scaled(box, Qt::KeepAspectRatio);
    return scaled.expandedTo(QSize(1, 1));
}

// The mean of every `factor` × `factor` block: an exact area average at a whole factor, a fraction of
// the cost of a smooth scale over the full picture. Premultiplied channels average as they are.
QImage shrunkByBlocks(const QImage& source, int factor) {
    const int width = source.width() / factor;
    const int height = source.height() / factor;
    QImage result(width, height, source.format());
    if (result.isNull()) return {};
    std::vector<quint32> sums(size_t(width) * 4);
    const quint32 count = quint32(factor * factor);
    for (int y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int row = 0; row < factor; ++row) {
            const uchar* line = source.constScanLine(y * factor + row);
            for (int x = 0; x < width; ++x) {
                const uchar* block = line + size_t(x) * factor * 4;
                quint32* sum = sums.data() + size_t(x) * 4;
                for (int k = 0; k < factor; ++k) {
                    sum[0] += block[4 * k];
                    sum[1] += block[4 * k + 1];
                    sum[2] += block[4 * k + 2];
                    sum[3] += block[4 * k + 3];
                }
            }
        }
        uchar* out = result.scanLine(y);
        for (size_t i = 0; i < sums.size(); ++i) out[i] = uchar((sums[i] + count / 2) / count);
    }
    return result;
}

std::optional<QImage> scaledDown(const QImage& source, QSize size) {
    if (source.size() == size) return source;
    const QImage::Format format = source.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    QImage image = source.format() == format ? source : source.convertToFormat(format);
    if (image.isNull()) return std::nullopt;
    const int factor = std::min(image.width() / size.width(), image.height() / size.height());
    if (factor >= 2) image = shrunkByBlocks(image, factor);
    if (image.isNull()) return std::nullopt;
    if (image.size() != size) image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (image.isNull()) return std::nullopt;
    return image;
}

std::optional<QImage> loadStill(const OpenedFile& opened) {
    QFile file;
    if (!file.open(opened.fd.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) return std::nullopt;
    QImageReader reader(&file);
    reader.setAllocationLimit(StillDecoder::kAllocationLimitMb);
    const QSize declared = reader.size();
    // The header is outside input: a claimed size is refused before anything is allocated for it.
    if (declared.isValid() && qint64(declared.width()) * declared.height() > StillDecoder::kLargestPixels)
        return std::nullopt;
    const QSize wanted = declared.isValid()
                             ? boundedBy(declared, QSize(Thumbnail::kLongestStillSide, Thumbnail::kLongestStillSide))
                             : QSize();
    // JPEG decodes straight to a fraction of its size; other formats decode whole and scale after.
    if (wanted.isValid() && wanted != declared && reader.format() == "jpeg") reader.setScaledSize(wanted);
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    const QSize target = boundedBy(image.size(), QSize(Thumbnail::kLongestStillSide, Thumbnail::kLongestStillSide));
    return scaledDown(image, target);
}

std::optional<QImage> loadMovie(const QString& path, const CancelToken& cancel) {
    // The media layer opens only a regular file and reads the descriptor it checked.
    auto image = media::firstKeyframeImage(path, Thumbnail::kLargestMovieSize, cancel);
    if (!image || image->isNull()) return std::nullopt;
    return *image;
}

}  // namespace

std::optional<QImage> Thumbnail::load(const QString& path, const CancelToken& cancel) {
    if (path.isEmpty() || !isSafeBareName(QFileInfo(path).fileName())) return std::nullopt;
    // Only a regular file, opened without following a link or waiting on a writer.
    const OpenedFile opened = openRegularFile(path);
    if (!opened.ok() || cancel.isCancelled()) return std::nullopt;
    // Exactly "mp4": a capture named "X.MP4" did not come from a recording and reads as a still.
    if (QFileInfo(path).suffix() == u"mp4") return loadMovie(path, cancel);
    return loadStill(opened);
}

}  // namespace glimmet
