/*
 * Checks that the thoughts handed over for writing end up whole in Shelf.json, with the newest
 * state last, and that each outcome is reported on the thread of the context object. Two tests
 * drive a ManifestWriter directly; the other two go through a shelf and read the file once the
 * shelf's scope has closed, so its destruction is part of what they check. Expected lists come
 * from manyThoughts and are compared with what onDisk decodes.
 */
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
#include <functional>

using namespace glimmet;

namespace {

// Makes persist and setThoughts callable from the tests, so a shelf can be filled with a ready
// list in one step.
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

// A manifest that does not decode yields an empty list, so a torn file shows up as a mismatch in
// the caller's checks.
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
        // The callback refers to results and context, so both are declared outside the block and
        // outlive the writer.
        ManifestWriter writer(dir.file(QStringLiteral("Shelf.json")), &context, [&](bool ok) {
            EXPECT_EQ(QThread::currentThread(), context.thread());
            results.append(ok);
        });
        QList<Thought> list = manyThoughts(2000);
        for (int i = 0; i < 20; ++i) {
            // Only the first note differs between rounds, so a stale write landing last would
            // leave a number below 19 on disk.
            list[0].note = QStringLiteral("edit %1").arg(i);
            writer.write(list);
        }
        writer.finish();
        EXPECT_EQ(onDisk(dir), list);
        // Twenty writes need not give twenty reports; at least one must have arrived once finish
        // returns, and none may be a failure.
        EXPECT_FALSE(results.isEmpty());
        EXPECT_FALSE(results.contains(false));
    }
}

TEST(ManifestWriter, AFailedWriteIsReportedOnTheOwnersThread) {
    TempFolder dir;
    QObject context;
    std::optional<bool> result;
    // The test never makes the folder "missing", so there is nowhere to put the file.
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
        // The edit follows straight after a persist of 30000 thoughts, so the older write may
        // still be running when the newer state is flushed.
        shelf.editNote(list[7].id, QStringLiteral("the last word"));
        shelf.flushPendingPersist();
    }
    const QList<Thought> back = onDisk(dir);
    ASSERT_EQ(back.size(), list.size());
    EXPECT_EQ(back[7].note, QStringLiteral("the last word"));
    EXPECT_EQ(back.last(), list.last());
}

TEST(ManifestWriter, SigtermTakesTheQuitPathAndTheLastWriteLands) {
    const QList<Thought> list = manyThoughts(30000);
    const QString typed = QStringLiteral("typed just before the signal");
    const struct {
        const char* name;
        // change runs inside the event loop just before the signal; check gets the list decoded
        // after the shelf is destroyed.
        std::function<void(TestShelf&)> change;
        std::function<void(const QList<Thought>&)> check;
    } cases[] = {
        {"a note edit",
         [&](TestShelf& shelf) {
             shelf.editNote(list[0].id, typed);
             shelf.flushPendingPersist();
         },
         [&](const QList<Thought>& back) {
             ASSERT_EQ(back.size(), list.size());
             EXPECT_EQ(back[0].note, typed);
         }},
        // A deletion removes files at once and does not wait for its write; the quit path does.
        {"a deletion", [&](TestShelf& shelf) { shelf.deleteThoughts({list[0].id}); },
         [&](const QList<Thought>& back) {
             ASSERT_EQ(back.size(), list.size() - 1);
             EXPECT_EQ(back[0].id, list[1].id);
         }},
        {"a deletion into the undo window", [&](TestShelf& shelf) { shelf.softDelete({list[0].id}); },
         [&](const QList<Thought>& back) {
             ASSERT_EQ(back.size(), list.size() - 1);
             EXPECT_EQ(back[0].id, list[1].id);
         }},
    };
    // Has to exist before the first raise, because the default action of SIGTERM ends the process.
    UnixSignalWatcher watcher({SIGTERM});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        {
            TestShelf shelf(dir.path());
            shelf.setThoughts(list);
            QEventLoop loop;
            QObject::connect(&watcher, &UnixSignalWatcher::received, &loop, &QEventLoop::quit);
            // The zero timer puts the change and the signal inside exec; a quit that came before
            // exec would be lost.
            QTimer::singleShot(0, [&] {
                c.change(shelf);
                ::raise(SIGTERM);
            });
            // quit ends the loop with 0 and this limit with 1, so a signal that is never received
            // fails the test instead of hanging it.
            QTimer::singleShot(30000, &loop, [&] { loop.exit(1); });
            ASSERT_EQ(loop.exec(), 0);
        }
        c.check(onDisk(dir));
    }
}
