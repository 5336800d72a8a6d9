/*
 * Keeps decoded bitmaps in a hash by path, beside a list of paths ordered by use and a running
 * cost total; one mutex guards all three, and they must change together. A lookup never loads
 * anything: on a miss the caller runs decode, prices the pixel count with costOf and hands the
 * result to insert.
 */
#include "studio/StillImageCache.h"

#include <QMutexLocker>

namespace glimmet {

StillImageCache& StillImageCache::shared() {
    static StillImageCache cache;
    return cache;
}

std::optional<QImage> StillImageCache::image(const QString& path) {
    QMutexLocker lock(&m_mutex);
    auto it = m_entries.constFind(path);
    if (it == m_entries.constEnd()) return std::nullopt;
    m_order.removeOne(path);
    m_order.append(path);
    return it->image;
}

// Does not count as a use: the path keeps its place in the eviction order.
bool StillImageCache::contains(const QString& path) const {
    QMutexLocker lock(&m_mutex);
    return m_entries.contains(path);
}

void StillImageCache::insert(const QString& path, const QImage& image, qint64 cost) {
    QMutexLocker lock(&m_mutex);
    // The old entry leaves first so that its cost is not counted twice. It is gone even when the
    // new image is then refused as too large.
    if (auto it = m_entries.find(path); it != m_entries.end()) {
        m_total -= it->cost;
        m_entries.erase(it);
        m_order.removeOne(path);
    }
    // An image that alone exceeds the cost limit would only push everything else out.
    if (cost > kCostLimit) return;
    m_entries.insert(path, Entry{image, cost});
    m_order.append(path);
    m_total += cost;
    evict();
}

// The caller must already hold m_mutex, which is not recursive. With three 4000×3000 images at
// 48,000,000 bytes each, the total of 144,000,000 exceeds 100,663,296, so the oldest goes and
// 96,000,000 remain.
void StillImageCache::evict() {
    while (!m_order.isEmpty() && (m_entries.size() > kCountLimit || m_total > kCostLimit)) {
        const QString oldest = m_order.takeFirst();
        m_total -= m_entries.take(oldest).cost;
    }
}

int StillImageCache::count() const {
    QMutexLocker lock(&m_mutex);
    return static_cast<int>(m_entries.size());
}

qint64 StillImageCache::totalCost() const {
    QMutexLocker lock(&m_mutex);
    return m_total;
}

void StillImageCache::removeAll() {
    QMutexLocker lock(&m_mutex);
    m_entries.clear();
    m_order.clear();
    m_total = 0;
}

std::optional<QSizeF> StillImageCache::dimensions(const QString& path) {
    const auto size = StillDecoder::dimensions(path);
    if (!size) return std::nullopt;
    return QSizeF(*size);
}

std::optional<StillImageCache::Decoded> StillImageCache::decode(const QString& path) {
    auto image = StillDecoder::decode(path);
    if (!image) return std::nullopt;
    // Widened before multiplying so that the product is computed in 64 bits.
    const qint64 pixels = static_cast<qint64>(image->width()) * image->height();
    return Decoded{std::move(*image), pixels};
}

}  // namespace glimmet
