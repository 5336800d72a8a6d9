/*
 * Exercises the thumbnail cache through insert, find, count and totalCost, using plain grey
 * pictures whose cost is easy to work out. A table of limits drives the eviction checks, and each
 * round builds its own cache. The last test uses the process-wide shared cache, so it clears that
 * before, between and after its two fills.
 */
#include "gallery/ThumbnailCache.h"

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

QImage picture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::gray);
    return image;
}

}  // namespace

TEST(ThumbnailCacheTest, CostIsBytesPerLineTimesHeight) {
    EXPECT_EQ(ThumbnailCache::cost(picture(240, 520)), 240 * 4 * 520);
    // Lines of 8-bit grey pad to four bytes.
    EXPECT_EQ(ThumbnailCache::cost(QImage(3, 10, QImage::Format_Grayscale8)), 4 * 10);
}

TEST(ThumbnailCacheTest, TheLeastRecentlyUsedGoFirstByCountAndByBytes) {
    struct Case {
        const char* name;
        int countLimit;
        qint64 costLimit;
        int side;  // each picture is side × side RGB32
        QStringList kept;
    };
    // 100 pixels of 4 bytes by 100 lines makes 40000, so the "bytes" limit of 80000 holds exactly
    // two pictures, and 39999 cannot hold even one.
    const qint64 hundred = ThumbnailCache::cost(picture(100, 100));
    const Case cases[] = {
        {"count", 2, 1 << 30, 100, {"c", "a"}},
        {"bytes", 96, 2 * hundred, 100, {"c", "a"}},
        {"roomy", 96, 1 << 30, 100, {"a", "b", "c"}},
        {"dearer than the whole limit", 96, hundred - 1, 100, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThumbnailCache cache(c.countLimit, c.costLimit);
        cache.insert("a", picture(c.side, c.side));
        cache.insert("b", picture(c.side, c.side));
        // This lookup is part of the scenario: it refreshes "a", which leaves "b" as the oldest
        // entry when "c" arrives.
        ASSERT_EQ(cache.find("a").has_value(), c.costLimit >= hundred);  // "a" is now the most recent
        cache.insert("c", picture(c.side, c.side));
        QStringList kept;
        for (const QString key : {"a", "b", "c"})
            if (cache.find(key)) kept << key;
        // Both lists are sorted because the cases name the survivors, not their order.
        kept.sort();
        QStringList expected = c.kept;
        expected.sort();
        EXPECT_EQ(kept, expected);
        EXPECT_LE(cache.totalCost(), c.costLimit);
        EXPECT_LE(cache.count(), c.countLimit);
    }
}

TEST(ThumbnailCacheTest, KeysArePathsAsGivenAndAReplacedEntryIsCountedOnce) {
    ThumbnailCache cache;
    cache.insert("/c/a.png", picture(10, 10));
    EXPECT_FALSE(cache.find("/c//a.png"));
    EXPECT_FALSE(cache.find("/c/./a.png"));
    cache.insert("/c/a.png", picture(20, 20));
    EXPECT_EQ(cache.count(), 1);
    EXPECT_EQ(cache.totalCost(), ThumbnailCache::cost(picture(20, 20)));
    EXPECT_EQ(cache.find("/c/a.png")->size(), QSize(20, 20));
}

TEST(ThumbnailCacheTest, TheSharedCacheHoldsNinetySixPicturesOrThirtyTwoMebibytes) {
    ThumbnailCache& cache = ThumbnailCache::shared();
    cache.clear();
    for (int i = 0; i < 120; ++i) cache.insert(QString::number(i), picture(8, 8));
    EXPECT_EQ(cache.count(), 96);
    EXPECT_TRUE(cache.find("119"));
    // Of keys 0 to 119 the newest 96 are 24 to 119, so "23" is the last one pushed out.
    EXPECT_FALSE(cache.find("23"));
    cache.clear();
    // Screenshot thumbnails of 240 × 520: 67 fit in 32 MiB.
    for (int i = 0; i < 96; ++i) cache.insert(QString::number(i), picture(240, 520));
    EXPECT_LE(cache.totalCost(), 32 * 1024 * 1024);
    // One picture costs 240 * 4 * 520 = 499200 bytes, and 33554432 / 499200 rounds down to 67, so
    // bytes run out before the 96 places do.
    EXPECT_EQ(cache.count(), 32 * 1024 * 1024 / ThumbnailCache::cost(picture(240, 520)));
    cache.clear();
}
