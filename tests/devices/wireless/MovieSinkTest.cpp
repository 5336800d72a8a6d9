/*
 * Drives movie sinks with byte patterns and checks the files they leave in a temporary folder.
 * Parts, whole or in pieces, go into a file ending in .partial, and a successful finish moves it
 * to its final name; passing the size cap, a cancel or dropping the sink removes it. Callbacks are
 * collected under a mutex because they can run on another thread than the test's. Writes store
 * their bytes directly while finishing and removal go through a shared queue, so tests drain that
 * queue before checking for files that should be gone.
 */
#include "devices/wireless/MovieSink.h"

#include "support/MovieQueueHold.h"
#include "support/QtWait.h"
#include "support/TempFolder.h"

#include <QMutex>
#include <QStringList>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

using namespace glimmet;

namespace {

// Collects what a sink reports from its queue.
struct Reports {
    // Guards the three members below, which callbacks fill while the test thread may be reading
    // them.
    QMutex mutex;
    QStringList errors;
    QList<qint64> progress;
    std::optional<Result<qint64>> finished;

    // The callbacks capture this object, so it has to outlive the sink's last report; the tests
    // declare it before the sink for that reason.
    MovieSink::Options options(const QString& destination, qint64 maxBytes = MovieSink::kMaxBytes) {
        MovieSink::Options o;
        o.destination = destination;
        o.maxBytes = maxBytes;
        o.onProgress = [this](qint64 total) {
            QMutexLocker lock(&mutex);
            progress.append(total);
        };
        o.onError = [this](const QString& reason) {
            QMutexLocker lock(&mutex);
            errors.append(reason);
        };
        return o;
    }
    // Blocks until the result is stored. The flag is set after the result, so once the wait
    // succeeds the test can read finished without taking the lock.
    void finish(MovieSink& sink) {
        std::atomic<bool> done = false;
        sink.finish([&](Result<qint64> result) {
            QMutexLocker lock(&mutex);
            finished = std::move(result);
            done = true;
        });
        ASSERT_TRUE(waitUntil([&] { return done.load(); }));
    }
    QStringList errorsNow() {
        QMutexLocker lock(&mutex);
        return errors;
    }
};

// Waits until every sink operation queued before this call has run: all sinks share one queue, so a
// throwaway sink's finish runs after them.
void drainMovieQueue() {
    TempFolder folder;
    std::atomic<bool> done = false;
    MovieSink::Options options;
    options.destination = folder.file("marker.mp4");
    auto marker = MovieSink::create(options);
    // The marker sink never gets a part, so its finish creates no movie and serves purely as a
    // signal that the queue has reached this point.
    marker->finish([&](Result<qint64>) { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done.load(); }));
}

// Byte i is seed + 7 * i, cut to eight bits: pattern(3, 1) gives 1, 8, 15. Different seeds give
// different bytes at the same position, so a swapped or misplaced piece shows up in a comparison.
QByteArray pattern(int size, char seed) {
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 7);
    return bytes;
}

}  // namespace

TEST(MovieSink, PartsLandInThePartialFileAndMoveIntoPlace) {
    TempFolder folder;
    Reports reports;
    auto sink = MovieSink::create(reports.options(folder.file("A.mp4")));
    EXPECT_EQ(sink->partialPath(), folder.file("A.mp4.partial"));
    const QByteArray first = pattern(1000, 1), second = pattern(1 << 20, 2), third = pattern(17, 3);
    sink->write(first, true, {});
    sink->write(second, true, {});
    drainMovieQueue();
    EXPECT_EQ(folder.read("A.mp4.partial"), first + second);
    EXPECT_FALSE(folder.exists("A.mp4"));
    sink->write(third, true, {});

    reports.finish(*sink);
    ASSERT_TRUE(reports.finished->ok());
    EXPECT_EQ(reports.finished->value(), first.size() + second.size() + third.size());
    EXPECT_EQ(folder.read("A.mp4"), first + second + third);
    EXPECT_FALSE(folder.exists("A.mp4.partial"));
    EXPECT_TRUE(reports.errorsNow().isEmpty());
    ASSERT_FALSE(reports.progress.isEmpty());
    // Progress carries the running total, so the first entry is 1000, the size of the first part
    // alone.
    EXPECT_EQ(reports.progress.first(), first.size());
    // Survives the sink: the finished movie is the caller's now.
    sink.reset();
    EXPECT_TRUE(folder.exists("A.mp4"));
}

TEST(MovieSink, NoPartsFinishesEmptyWithoutAFile) {
    TempFolder folder;
    Reports reports;
    auto sink = MovieSink::create(reports.options(folder.file("A.mp4")));
    reports.finish(*sink);
    ASSERT_TRUE(reports.finished->ok());
    // Finishing without parts is a success with a total of 0, not an error, and neither file name
    // may appear.
    EXPECT_EQ(reports.finished->value(), 0);
    EXPECT_FALSE(folder.exists("A.mp4"));
    EXPECT_FALSE(folder.exists("A.mp4.partial"));
}

TEST(MovieSink, SizeCapIsInclusive) {
    TempFolder folder;
    Reports reports;
    auto sink = MovieSink::create(reports.options(folder.file("A.mp4"), 10));
    sink->write(pattern(6, 1), true, {});
    // 6 + 4 = 10 bytes reaches the cap exactly and must still be accepted.
    sink->write(pattern(4, 2), true, {});
    reports.finish(*sink);
    ASSERT_TRUE(reports.finished->ok());
    EXPECT_EQ(reports.finished->value(), 10);
}

TEST(MovieSink, OneByteOverTheCapFailsAndIgnoresLaterParts) {
    TempFolder folder;
    Reports reports;
    auto sink = MovieSink::create(reports.options(folder.file("A.mp4"), 10));
    sink->write(pattern(6, 1), true, {});
    // 6 + 5 = 11 bytes passes the cap of 10, which removes the partial file.
    sink->write(pattern(5, 2), true, {});
    // This byte would fit if just the refused part were left out (6 + 1 = 7), but the failure is
    // final: it adds neither data nor a second error.
    sink->write(pattern(1, 3), true, {});
    drainMovieQueue();
    EXPECT_EQ(reports.errorsNow(), QStringList{QStringLiteral("Unexpected recording size.")});
    EXPECT_FALSE(folder.exists("A.mp4.partial"));
    reports.finish(*sink);
    ASSERT_FALSE(reports.finished->ok());
    EXPECT_EQ(reports.finished->failure().code, MovieSink::fileWriteUnknown);
    EXPECT_FALSE(folder.exists("A.mp4"));
}

TEST(MovieSink, FileAlreadyUnderThePartialNameFailsTheFirstPart) {
    TempFolder folder;
    // The sink must not take over a partial file it did not create; the first write reports this
    // as a failure to save.
    folder.write("A.mp4.partial", "someone else's");
    Reports reports;
    auto sink = MovieSink::create(reports.options(folder.file("A.mp4")));
    sink->write(pattern(3, 1), true, {});
    drainMovieQueue();
    EXPECT_EQ(reports.errorsNow(), QStringList{QStringLiteral("Couldn’t save the recording. Check disk space.")});
}

TEST(MovieSink, FolderThatIsGoneFailsTheFirstPart) {
    TempFolder folder;
    Reports reports;
    // The subfolder is never created, and the sink is expected to report that rather than make it.
    auto sink = MovieSink::create(reports.options(folder.file("missing/A.mp4")));
    sink->write(pattern(3, 1), true, {});
    drainMovieQueue();
    EXPECT_EQ(reports.errorsNow(), QStringList{QStringLiteral("Couldn’t save the recording. Check disk space.")});
}

TEST(MovieSink, CancelRemovesThePartialFileAndFailsTheFinish) {
    TempFolder folder;
    Reports reports;
    auto sink = MovieSink::create(reports.options(folder.file("A.mp4")));
    sink->write(pattern(3, 1), true, {});
    // A cancel is no error: the later part is dropped silently, onError stays quiet, and just the
    // finish reports failure.
    sink->cancel();
    sink->write(pattern(3, 2), true, {});
    drainMovieQueue();
    EXPECT_FALSE(folder.exists("A.mp4.partial"));
    reports.finish(*sink);
    EXPECT_FALSE(reports.finished->ok());
    EXPECT_FALSE(folder.exists("A.mp4"));
    EXPECT_TRUE(reports.errorsNow().isEmpty());
}

TEST(MovieSink, PartsAreStoredOnTheCallersThreadWhileTheQueueIsBusy) {
    // The queue is held: a part is in the file when write() returns, so its acknowledgement never
    // waits behind other sinks' work. A cancel stops later parts at once; its removal waits its turn.
    TempFolder folder;
    Reports reports;
    auto sink = MovieSink::create(reports.options(folder.file("A.mp4")));
    // Held in an optional so that the queue can be released in the middle of the test with
    // reset().
    std::optional<MovieQueueHold> hold(std::in_place);
    const QByteArray first = pattern(300 * 1024, 1), second = pattern(5, 2);
    // One part in two pieces: 1000 bytes that do not end it, then the other 306200 that do.
    sink->write(first.left(1000), false, {});
    sink->write(first.mid(1000), true, {});
    EXPECT_EQ(folder.read("A.mp4.partial"), first);
    sink->write(second, true, {});
    EXPECT_EQ(folder.read("A.mp4.partial"), first + second);
    {
        QMutexLocker lock(&reports.mutex);
        // The first entry is the whole part's 307200 bytes, so the 1000-byte piece reported no
        // progress of its own. value(0) gives 0 on an empty list instead of failing an assertion.
        EXPECT_EQ(reports.progress.value(0), first.size());
    }

    sink->cancel();
    sink->write(pattern(7, 3), true, {});
    // The file is still there because its removal is queued behind the hold, yet the 7 bytes
    // written after the cancel are not in it.
    EXPECT_EQ(folder.read("A.mp4.partial"), first + second);
    // Must come before the drain, whose marker could not run while the queue is held.
    hold.reset();
    drainMovieQueue();
    EXPECT_FALSE(folder.exists("A.mp4.partial"));
    reports.finish(*sink);
    EXPECT_FALSE(reports.finished->ok());
}

TEST(MovieSink, DroppedUnfinishedSinkLeavesNoPartialFile) {
    TempFolder folder;
    Reports reports;
    auto sink = MovieSink::create(reports.options(folder.file("A.mp4")));
    sink->write(pattern(3, 1), true, {});
    drainMovieQueue();
    ASSERT_TRUE(folder.exists("A.mp4.partial"));
    sink.reset();
    // Dropping the sink need not delete the file before reset() returns, so the test polls for it.
    EXPECT_TRUE(waitUntil([&] { return !folder.exists("A.mp4.partial"); }));
}

TEST(MovieSink, HoldsBothNamesAgainstTheSweepWhileItLives) {
    TempFolder folder;
    Reports reports;
    auto writers = ActiveWriters::create();
    MovieSink::Options options = reports.options(folder.file("A.mp4"));
    options.writers = writers;
    auto sink = MovieSink::create(options);
    // Both names are held from creation, before a part has arrived, so a sweep cannot catch the
    // sink between its setup and its first write.
    EXPECT_TRUE(writers->isHeld(QStringLiteral("A.mp4.partial")));
    EXPECT_TRUE(writers->isHeld(QStringLiteral("A.mp4")));
    sink->write(pattern(3, 1), true, {});
    reports.finish(*sink);
    sink.reset();
    // The queue lets go of the sink just after its last operation reports.
    EXPECT_TRUE(waitUntil([&] { return writers->snapshot().isEmpty(); }));
}

TEST(MovieSink, APartsPiecesAreAllInTheFileInOrderWhenItsLastPieceReturns) {
    // Pieces are stored behind the caller's back; the part's last write must not return (and so not
    // acknowledge) before every one of them is in the file.
    struct Case {
        const char* name;
        QList<int> pieces;
    };
    const QList<Case> cases = {
        {"one piece", {1 << 20}},
        {"four equal pieces", {256 * 1024, 256 * 1024, 256 * 1024, 256 * 1024}},
        {"uneven pieces with an empty one", {1, 4096, 300000, 0, 7, 1 << 20, 65536, 3, 2 << 20, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        Reports reports;
        auto sink = MovieSink::create(reports.options(folder.file("A.mp4")));
        QByteArray stored;
        for (int part = 0; part < 2; ++part) {
            for (int i = 0; i < c.pieces.size(); ++i) {
                // The seed differs for each piece and part (the second part starts at 31), so
                // pieces stored out of order would not match.
                const QByteArray piece = pattern(c.pieces[i], static_cast<char>(part * 31 + i));
                stored += piece;
                sink->write(piece, i == c.pieces.size() - 1, {});
            }
            // Read without draining the queue first: the last write alone has to guarantee that
            // the earlier pieces are stored.
            EXPECT_EQ(folder.read("A.mp4.partial"), stored);
        }
        reports.finish(*sink);
        ASSERT_TRUE(reports.finished->ok());
        EXPECT_EQ(reports.finished->value(), stored.size());
        EXPECT_EQ(folder.read("A.mp4"), stored);
        EXPECT_TRUE(reports.errorsNow().isEmpty());
    }
}

TEST(MovieSink, PiecesStillBeingStoredWhenThePartFailsLeaveNoFile) {
    // A cap passed, or a cancel, while earlier pieces of the part are still being written.
    struct Case {
        const char* name;
        bool cancel;
        QStringList errors;
    };
    const QList<Case> cases = {
        {"over the cap", false, {QStringLiteral("Unexpected recording size.")}},
        {"cancelled", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        Reports reports;
        auto sink = MovieSink::create(reports.options(folder.file("A.mp4"), 24 << 20));
        // Five pieces of 4 MiB make 20 MiB, under the cap of 24 MiB, and none of them ends the
        // part.
        for (int i = 0; i < 5; ++i) sink->write(pattern(4 << 20, static_cast<char>(i)), false, {});
        if (c.cancel) sink->cancel();
        // Brings the total to 25 MiB and so passes the cap; in the cancelled case the same piece
        // is ignored and no error is expected.
        sink->write(pattern(5 << 20, 9), false, {});
        sink->write(pattern(3, 10), true, {});
        drainMovieQueue();
        EXPECT_EQ(reports.errorsNow(), c.errors);
        EXPECT_FALSE(folder.exists("A.mp4.partial"));
        {
            QMutexLocker lock(&reports.mutex);
            // Progress is reported for completed parts, and this part never completes in either
            // case.
            EXPECT_TRUE(reports.progress.isEmpty());
        }
        reports.finish(*sink);
        EXPECT_FALSE(reports.finished->ok());
        EXPECT_FALSE(folder.exists("A.mp4"));
    }
}
