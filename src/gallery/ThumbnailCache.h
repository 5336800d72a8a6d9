#pragma once

#include <QHash>
#include <QImage>
#include <QString>

#include <list>
#include <optional>

namespace glimmet {

// The one in-memory store of loaded thumbnails, so any later thumbnail of a file draws in its first
// frame. Bounded by entries and by pixel bytes; the least recently used go first. Keyed by the path
// exactly as the views give it, only successes are kept, and nothing is ever invalidated. Main thread
// only.
class ThumbnailCache {
public:
    static constexpr int kCountLimit = 96;
    static constexpr qint64 kCostLimit = 32 * 1024 * 1024;

    static ThumbnailCache& shared();

    ThumbnailCache(int countLimit = kCountLimit, qint64 costLimit = kCostLimit);
    ThumbnailCache(const ThumbnailCache&) = delete;
    ThumbnailCache& operator=(const ThumbnailCache&) = delete;

    // Marks the entry as just used.
    std::optional<QImage> find(const QString& path);
    // A picture dearer than the whole limit is not kept.
    void insert(const QString& path, const QImage& image);
    void clear();

    int count() const { return int(m_entries.size()); }
    qint64 totalCost() const { return m_totalCost; }

    // What a picture costs: its bytes per line times its height.
    static qint64 cost(const QImage& image) { return qint64(image.bytesPerLine()) * image.height(); }

private:
    struct Entry {
        QString path;
        QImage image;
        qint64 cost;
    };
    void evict();

    int m_countLimit;
    qint64 m_costLimit;
    qint64 m_totalCost = 0;
    // Most recently used first.
    std::list<Entry> m_entries;
    QHash<QString, std::list<Entry>::iterator> m_index;
};

}  // namespace glimmet
