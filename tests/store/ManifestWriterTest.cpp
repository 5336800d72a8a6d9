#include "store/Manifest.h"
#include "store/ManifestWriter.h"
#include "store/ThoughtShelf.h"

#include "platform/UnixSignalWatcher.h"
#include "support/QtWait.h"
#include "support/TempFolder.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

using namespace glimmet;

namespace {

class TestShelf : public ThoughtShelf {
public:
    using ThoughtShelf::persist;
    using ThoughtShelf::setThoughts;
    using ThoughtShelf::ThoughtShelf;
};

// Large enough that a write is still under way when the test goes on.
QList<Thought> manyThoughts(int count) {
    QList<Thought> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        Thought t;
        t.note = QStringLiteral("note %1").arg(i);
        t.files = {QStringLiteral("capture-%1.png").arg(i)};
        list.append(t);
    }
    return list;
}

QList<Thought> onDisk(const TempFolder& dir) {
    auto decoded = decodeManifest(dir.read(QStringLiteral("Shelf.json")), Date::now());
    return decoded ? std::move(decoded).value() : QList<Thought>{};
}

}  // namespace

TEST(ManifestWriter, TheNewestOfManyQuickWritesLandsLast) {
    TempFolder dir;
    QObject context;
    QList<bool> results;
    {
        ManifestWriter writer(dir.file(QStringLiteral("Shelf.json")), &context, [&](bool ok) {
            EXPECT_EQ(QThread::currentThread(), context.thread());
            results.append(ok);
        });
        QList<Thought> list = manyThoughts(2000);
        for (int i = 0; i < 20; ++i) {
            list[0].note = QStringLiteral("edit %1").arg(i);
            writer.write(list);
        }
        writer.finish();
        EXPECT_EQ(onDisk(dir), list);
        EXPECT_FALSE(results.isEmpty());
        EXPECT_FALSE(results.contains(false));
    }
}

TEST(ManifestWriter, AFailedWriteIsReportedOnTheOwnersThread) {
    TempFolder dir;
    QObject context;
    std::optional<bool> result;
    ManifestWriter writer(dir.file(QStringLiteral("missing/Shelf.json")), &context, [&](bool ok) {
        EXPECT_EQ(QThread::currentThread(), context.thread());
        result = ok;
    });
    writer.write(manyThoughts(1));
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
}

TEST(ManifestWriter, TheLastStateIsWholeOnDiskOnceTheStoreIsGone) {
    TempFolder dir;
    const QList<Thought> list = manyThoughts(30000);
    {
        TestShelf shelf(dir.path());
        shelf.setThoughts(list);
        shelf.persist();
        shelf.editNote(list[7].id, QStringLiteral("the last word"));
        shelf.flushPendingPersist();
    }
    const QList<Thought> back = onDisk(dir);
    ASSERT_EQ(back.size(), list.size());
    EXPECT_EQ(back[7].note, QStringLiteral("the last word"));
    EXPECT_EQ(back.last(), list.last());
}

TEST(ManifestWriter, SigtermTakesTheQuitPathAndTheLastWriteLands) {
    TempFolder dir;
    const QList<Thought> list = manyThoughts(30000);
    UnixSignalWatcher watcher({SIGTERM});
    {
        TestShelf shelf(dir.path());
        shelf.setThoughts(list);
        QEventLoop loop;
        QObject::connect(&watcher, &UnixSignalWatcher::received, &loop, &QEventLoop::quit);
        QTimer::singleShot(0, [&] {
            shelf.editNote(list[0].id, QStringLiteral("typed just before the signal"));
            shelf.flushPendingPersist();
            ::raise(SIGTERM);
        });
        QTimer::singleShot(30000, &loop, [&] { loop.exit(1); });
        ASSERT_EQ(loop.exec(), 0);
    }
    const QList<Thought> back = onDisk(dir);
    ASSERT_EQ(back.size(), list.size());
    EXPECT_EQ(back[0].note, QStringLiteral("typed just before the signal"));
}
