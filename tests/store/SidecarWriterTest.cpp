#include "store/SidecarWriter.h"

#include "store/ClipTimeline.h"
#include "support/QtWait.h"
#include "support/TempFolder.h"

#include <QThread>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

// Large enough that its write is still under way when the test goes on.
ClipTimeline taps(int count, double x = 0.25) {
    ClipTimeline timeline;
    timeline.marks.reserve(count);
    for (int i = 0; i < count; ++i) timeline.marks.append({{{QPointF(x, double(i % 1000) / 1000), 0}}, {}});
    return timeline;
}

ClipTimeline onDisk(const TempFolder& dir, const QString& sidecar) {
    auto decoded = ClipTimeline::decode(dir.read(sidecar));
    return decoded ? std::move(decoded).value() : ClipTimeline{};
}

struct Reports {
    QList<bool> results;
    std::function<void(Result<void>)> collect(QObject& context) {
        return [this, &context](Result<void> written) {
            EXPECT_EQ(QThread::currentThread(), context.thread());
            results.append(written.ok());
        };
    }
};

}  // namespace

TEST(SidecarWriter, ReadersSeeTheNewestMarksBeforeAndAfterTheyReachTheDisk) {
    TempFolder dir;
    const QString media = dir.file(QStringLiteral("a.png"));
    QObject context;
    Reports reports;
    ClipTimeline newest;
    for (int i = 0; i < 12; ++i) {
        newest = taps(i == 0 ? 200000 : i);
        SidecarWriter::shared().write(media, newest, &context, reports.collect(context));
        // Asked right after the stroke, whether or not the write has landed.
        const auto loaded = ClipTimeline::load(media);
        ASSERT_TRUE(loaded.ok());
        EXPECT_EQ(loaded->marks.size(), newest.marks.size()) << "after write " << i;
    }
    SidecarWriter::shared().finish();
    EXPECT_EQ(onDisk(dir, QStringLiteral("a.json")), newest);
    EXPECT_FALSE(SidecarWriter::shared().queued(dir.file(QStringLiteral("a.json"))));
    // Every timeline gets its report, the replaced ones with the write that carried a newer one.
    EXPECT_TRUE(waitUntil([&] { return reports.results.size() == 12; }));
    EXPECT_EQ(reports.results, QList<bool>(12, true));
}

TEST(SidecarWriter, ASaveWaitsForTheWriteQueuedBeforeIt) {
    TempFolder dir;
    const QString media = dir.file(QStringLiteral("a.mp4"));
    QObject context;
    Reports reports;
    SidecarWriter::shared().write(media, taps(200000), &context, reports.collect(context));
    const ClipTimeline narrated = [] {
        ClipTimeline t = taps(3, 0.75);
        t.voice = {{0.5, QStringLiteral("take.wav")}};
        return t;
    }();
    ASSERT_TRUE(narrated.save(media).ok());
    // Nothing queued is left to land over it.
    SidecarWriter::shared().finish();
    EXPECT_EQ(onDisk(dir, QStringLiteral("a.json")), narrated);
    EXPECT_EQ(ClipTimeline::load(media)->voice, narrated.voice);
}

TEST(SidecarWriter, AnUnreadableSidecarIsKeptAsideOrTheWriteFails) {
    struct Case {
        const char* name;
        bool asideTaken;  // an earlier set-aside copy is still there
    };
    for (const Case& c : {Case{"set aside, then written", false}, Case{"nowhere to set it aside", true}}) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const QString media = dir.file(QStringLiteral("a.png"));
        dir.write(QStringLiteral("a.json"), "{\"voice\": [broken");
        if (c.asideTaken) dir.write(QStringLiteral("a.json.unreadable"), "older");
        QObject context;
        Reports reports;
        SidecarWriter::shared().write(media, taps(2), &context, reports.collect(context));
        SidecarWriter::shared().finish();
        ASSERT_TRUE(waitUntil([&] { return reports.results.size() == 1; }));
        EXPECT_EQ(reports.results.front(), !c.asideTaken);
        if (c.asideTaken) {
            // Nothing changed on disk, and readers find the disk's sidecar again.
            EXPECT_EQ(dir.read(QStringLiteral("a.json")), "{\"voice\": [broken");
            EXPECT_EQ(dir.read(QStringLiteral("a.json.unreadable")), "older");
            EXPECT_FALSE(ClipTimeline::load(media).ok());
        } else {
            EXPECT_EQ(dir.read(QStringLiteral("a.json.unreadable")), "{\"voice\": [broken");
            EXPECT_EQ(onDisk(dir, QStringLiteral("a.json")), taps(2));
        }
    }
}

// The still's ink sets an unreadable sidecar aside, the clip editor writes over it: when both wait in the
// queue at once, the one that lands keeps what the disk held.
TEST(SidecarWriter, AnUnreadableSidecarIsKeptAsideWhicheverWritesWaitForIt) {
    using Unreadable = SidecarWriter::Unreadable;
    struct Case {
        const char* name;
        Unreadable first, second;
    };
    const Case cases[] = {
        {"set aside, then written over", Unreadable::setAside, Unreadable::saveOver},
        {"written over, then set aside", Unreadable::saveOver, Unreadable::setAside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const QString media = dir.file(QStringLiteral("a.png"));
        dir.write(QStringLiteral("a.json"), "{\"voice\": [broken");
        QObject context;
        Reports reports;
        // Keeps the writer busy, so both writes below wait in the queue together.
        SidecarWriter::shared().write(dir.file(QStringLiteral("b.png")), taps(200000), &context,
                                      reports.collect(context));
        SidecarWriter::shared().write(media, taps(1), &context, reports.collect(context), c.first);
        SidecarWriter::shared().write(media, taps(2), &context, reports.collect(context), c.second);
        SidecarWriter::shared().finish();
        EXPECT_EQ(dir.read(QStringLiteral("a.json.unreadable")), "{\"voice\": [broken");
        EXPECT_EQ(onDisk(dir, QStringLiteral("a.json")), taps(2));
        ASSERT_TRUE(waitUntil([&] { return reports.results.size() == 3; }));
        EXPECT_EQ(reports.results, QList<bool>(3, true));
    }
}

TEST(SidecarWriter, CachesCountTheQueuedTimelineAndAFailedWrite) {
    TempFolder dir;
    const QString media = dir.file(QStringLiteral("a.png"));
    dir.write(QStringLiteral("a.json"), "broken");
    dir.write(QStringLiteral("a.json.unreadable"), "older");
    QObject context;
    Reports reports;
    // Keeps the writer busy, so the failing write is most likely still queued when the cache looks.
    SidecarWriter::shared().write(dir.file(QStringLiteral("b.png")), taps(200000), &context, reports.collect(context));
    const std::uint64_t before = ClipTimeline::savedGeneration(media);
    SidecarWriter::shared().write(media, taps(1), &context, reports.collect(context));
    EXPECT_GT(ClipTimeline::savedGeneration(media), before);
    // A cache made now, the way the badges are: the generation first, then the timeline.
    const std::uint64_t cached = ClipTimeline::generation();
    const bool sawQueued = ClipTimeline::load(media).ok();
    SidecarWriter::shared().finish();
    // The write failed: what load gives is the disk's again, so a cache that saw the queued marks
    // reads again.
    EXPECT_FALSE(ClipTimeline::load(media).ok());
    if (sawQueued) {
        EXPECT_GT(ClipTimeline::savedGeneration(media), cached);
    }
}
