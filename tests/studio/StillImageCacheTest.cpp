/*
 * Checks the cache of decoded pictures: what it evicts and when, how it adds up cost, and which
 * files it agrees to decode. Entries are limited both by number and by total cost, and the
 * eviction tests insert a tiny picture with an invented cost, so the limits are reached without
 * using real memory. Reading a file's dimensions is kept apart from decoding it, which lets an
 * oversized picture be refused on its header alone.
 */
#include "studio/StillImageCache.h"
#include "support/TempFolder.h"

#include <QImage>
#include <QtConcurrent>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

QString writePNG(const TempFolder& folder, const QString& name, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString path = folder.file(name);
    image.save(path, "PNG");
    return path;
}

}  // namespace

TEST(StillImageCache, KeepsAtMostEightLeastRecentlyUsedFirst) {
    StillImageCache cache;
    QImage image(2, 2, QImage::Format_RGB32);
    for (int i = 0; i < 8; ++i) cache.insert(QString::number(i), image, 16);
    // The lookup itself counts as a use. That leaves 1 as the oldest entry, so 1 is the one
    // dropped when the ninth arrives.
    ASSERT_TRUE(cache.image("0"));  // 0 is now the most recent
    cache.insert("8", image, 16);
    EXPECT_EQ(cache.count(), 8);
    EXPECT_TRUE(cache.contains("0"));
    EXPECT_FALSE(cache.contains("1"));
}

TEST(StillImageCache, EvictsByCost) {
    StillImageCache cache;
    QImage image(2, 2, QImage::Format_RGB32);
    // Integer division rounds down, so three of these always fit within the limit and a fourth
    // goes over it.
    const qint64 third = StillImageCache::kCostLimit / 3;
    cache.insert("a", image, third);
    cache.insert("b", image, third);
    cache.insert("c", image, third);
    EXPECT_EQ(cache.count(), 3);
    cache.insert("d", image, third);
    EXPECT_FALSE(cache.contains("a"));
    EXPECT_LE(cache.totalCost(), StillImageCache::kCostLimit);
    // An entry that exceeds the limit by itself is not kept, and it must not push out the entries
    // already there.
    cache.insert("huge", image, StillImageCache::kCostLimit + 1);
    EXPECT_FALSE(cache.contains("huge"));
    EXPECT_TRUE(cache.contains("d"));
}

TEST(StillImageCache, ReplacingAnEntryKeepsTheCostTrue) {
    StillImageCache cache;
    QImage image(2, 2, QImage::Format_RGB32);
    cache.insert("a", image, 100);
    cache.insert("a", image, 40);
    // The old cost is taken off first: 40, not 140.
    EXPECT_EQ(cache.totalCost(), 40);
    EXPECT_EQ(cache.count(), 1);
}

TEST(StillImageCache, DimensionsAndDecode) {
    TempFolder folder;
    const QString path = writePNG(folder, "a.png", {30, 20});
    EXPECT_EQ(StillImageCache::dimensions(path), QSizeF(30, 20));
    const auto decoded = StillImageCache::decode(path);
    ASSERT_TRUE(decoded);
    // 30 × 20 is 600 pixels, and at 4 bytes each the cost is 2400. A picture of no pixels still
    // costs 1, so no entry is free.
    EXPECT_EQ(decoded->pixels, 600);
    EXPECT_EQ(decoded->image.size(), QSize(30, 20));
    EXPECT_EQ(StillImageCache::costOf(decoded->pixels), 2400);
    EXPECT_EQ(StillImageCache::costOf(0), 1);

    folder.write("bad.png", "not an image");
    EXPECT_FALSE(StillImageCache::dimensions(folder.file("bad.png")));
    EXPECT_FALSE(StillImageCache::decode(folder.file("bad.png")));
    EXPECT_FALSE(StillImageCache::decode(folder.file("missing.png")));
    QDir().mkpath(folder.file("dir.png"));
    EXPECT_FALSE(StillImageCache::decode(folder.file("dir.png")));
}

TEST(StillImageCache, RefusesAClaimedHugeImageBeforeDecoding) {
    TempFolder folder;
    // A PNG header claiming 60000 x 60000 pixels with no real data behind it.
    const QByteArray png = QByteArray::fromHex(
        "89504e470d0a1a0a0000000d494844520000ea600000ea60080600000080d27542"
        "0000000c49444154789c6360a03d00000064000186643c35");
    folder.write("huge.png", png);
    // The header can be read, so the size is known. Decoding at 4 bytes a pixel would need about
    // 14.4 GB, so it has to be refused before any memory is set aside.
    EXPECT_EQ(StillImageCache::dimensions(folder.file("huge.png")), QSizeF(60000, 60000));
    EXPECT_FALSE(StillImageCache::decode(folder.file("huge.png")));
}

TEST(StillImageCache, SafeFromSeveralThreads) {
    StillImageCache cache;
    QImage image(2, 2, QImage::Format_RGB32);
    QList<int> keys;
    for (int i = 0; i < 64; ++i) keys.append(i);
    // Twenty different keys compete for far fewer places, so inserts, replacements, evictions and
    // lookups overlap all the time. blockingMap returns when all the threads are done.
    QtConcurrent::blockingMap(keys, [&](int i) {
        for (int n = 0; n < 200; ++n) {
            cache.insert(QString::number((i + n) % 20), image, 1000);
            cache.image(QString::number(n % 20));
        }
    });
    EXPECT_LE(cache.count(), StillImageCache::kCountLimit);
    // All entries cost 1000, so a lost or doubled update to the total would show up here as a
    // mismatch with the count.
    EXPECT_EQ(cache.totalCost(), 1000 * cache.count());
}
