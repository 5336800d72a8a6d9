#pragma once

#include "store/StillDecoder.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QSizeF>
#include <QString>

#include <optional>

namespace glimmet {

// The process-wide cache of decoded stills, by file path. At most 8 images and 96 MiB of bitmap cost
// (four bytes a pixel); the least recently used go first. Safe from any thread.
class StillImageCache {
public:
    static constexpr int kCountLimit = 8;
    static constexpr qint64 kCostLimit = 0x6000000;
    // Stills larger than this are refused before any pixel is decoded.
    static constexpr qint64 kLargestPixels = StillDecoder::kLargestPixels;

    struct Decoded {
        QImage image;
        qint64 pixels = 0;
    };

    static StillImageCache& shared();

    std::optional<QImage> image(const QString& path);
    bool contains(const QString& path) const;
    void insert(const QString& path, const QImage& image, qint64 cost);
    int count() const;
    qint64 totalCost() const;
    void removeAll();

    // The pixel size from the file's header, without decoding; none when the file gives none.
    static std::optional<QSizeF> dimensions(const QString& path);
    // The whole bitmap, decoded now so drawing never decodes; any thread. None for a missing,
    // unreadable or oversized image.
    static std::optional<Decoded> decode(const QString& path);
    static qint64 costOf(qint64 pixels) { return std::max<qint64>(4 * pixels, 1); }

private:
    struct Entry {
        QImage image;
        qint64 cost = 0;
    };

    void evict();

    mutable QMutex m_mutex;
    QHash<QString, Entry> m_entries;
    QList<QString> m_order;  // least recently used first
    qint64 m_total = 0;
};

}  // namespace glimmet
