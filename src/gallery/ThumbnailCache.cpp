/*
 * Keeps pictures in a list ordered by use, with a hash from path to list node so a lookup needs no
 * walk. Inserting trims from the back until both limits hold. List, hash and running cost describe
 * the same entries, so adding or removing one must update all three.
 */
#include "gallery/ThumbnailCache.h"

namespace glimmet {

ThumbnailCache& ThumbnailCache::shared() {
    static ThumbnailCache cache;
    return cache;
}

ThumbnailCache::ThumbnailCache(int countLimit, qint64 costLimit) : m_countLimit(countLimit), m_costLimit(costLimit) {}

std::optional<QImage> ThumbnailCache::find(const QString& path) {
    const auto found = m_index.constFind(path);
    if (found == m_index.cend()) return std::nullopt;
    // Splicing relinks the node without copying it, so the iterator held in the hash stays valid.
    m_entries.splice(m_entries.begin(), m_entries, found.value());
    return m_entries.front().image;
}

void ThumbnailCache::insert(const QString& path, const QImage& image) {
    if (image.isNull()) return;
    const qint64 price = cost(image);
    // The old entry leaves before the price check, so its cost is not counted twice and a
    // replacement that is too dear still removes it.
    if (const auto found = m_index.constFind(path); found != m_index.cend()) {
        m_totalCost -= found.value()->cost;
        m_entries.erase(found.value());
        m_index.remove(path);
    }
    if (price > m_costLimit) return;
    m_entries.push_front(Entry{path, image, price});
    m_index.insert(path, m_entries.begin());
    m_totalCost += price;
    evict();
}

void ThumbnailCache::clear() {
    m_entries.clear();
    m_index.clear();
    m_totalCost = 0;
}

void ThumbnailCache::evict() {
    while (!m_entries.empty() && (int(m_entries.size()) > m_countLimit || m_totalCost > m_costLimit)) {
        const Entry& oldest = m_entries.back();
        m_totalCost -= oldest.cost;
        // `oldest` refers into the last node, so its cost and path are used before the pop.
        m_index.remove(oldest.path);
        m_entries.pop_back();
    }
}

}  // namespace glimmet
