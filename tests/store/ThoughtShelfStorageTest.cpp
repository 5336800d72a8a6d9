/*
 * Checks how the store adds up the files in its folder: which of the shelf, shared, trash and
 * cache figures a file lands in, and which files are left out altogether. The tests down to the
 * missing folder fill a temporary folder, pass it with a list of thoughts to the static
 * measurement, and compare the summary it returns. The last two go through a store object instead,
 * where the answer comes later by callback and the event loop has to run before it can arrive.
 */
#include "StoreTestShelf.h"

#include "support/QtWait.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

using namespace glimmet;

namespace {

using Summary = ThoughtShelf::StorageSummary;

// Returns the summary directly, with no store object or callback involved, so a test can compare
// it at once. The thoughts are passed in as they are; the folder needs no manifest.
Summary measure(const TempFolder& dir, const QList<Thought>& thoughts) {
    return StoreTestShelf::measureStorage(dir.path(), thoughts);
}

}  // namespace

TEST(StorageSummary, AShelfThoughtOwnsItsMediaSidecarStillFrameMovieAndNarration) {
    TempFolder dir;
    dir.write(QStringLiteral("a.png"), bytes(100));
    const QByteArray sidecar = sidecarWithVoices({QStringLiteral("a-voice-1.wav")});
    dir.write(QStringLiteral("a.json"), sidecar);
    dir.write(QStringLiteral("a.png.mp4"), bytes(300));
    dir.write(QStringLiteral("a-voice-1.wav"), bytes(400));
    // The thought lists only a.png. The other three files are found from it: a.json by swapping
    // the extension, a.png.mp4 by adding to the whole name, and the narration through the name
    // inside the sidecar.
    const Summary s = measure(dir, {makeThought(ThoughtBucket::shelf, {QStringLiteral("a.png")})});
    EXPECT_EQ(s.shelfFiles, 4);
    EXPECT_EQ(s.shelfBytes, 800 + sidecar.size());
    EXPECT_EQ(s.shelfCount, 1);
    EXPECT_EQ(s.cacheCount, 0);
}

// The sizes are picked so that a wrong sum tells which file went astray: shelf 1 + 100, shared 10
// + 1000, trash 10000 + 20000, and 5 for the file no thought names.
TEST(StorageSummary, SortsFilesByTheBucketOfTheirThought) {
    TempFolder dir;
    dir.write(QStringLiteral("d.png"), bytes(1));
    dir.write(QStringLiteral("s.png"), bytes(10));
    dir.write(QStringLiteral("both.png"), bytes(100));
    dir.write(QStringLiteral("st.png"), bytes(1000));
    dir.write(QStringLiteral("t.png"), bytes(10000));
    dir.write(QStringLiteral("memo.wav"), bytes(20000));
    dir.write(QStringLiteral("stray.bin"), bytes(5));
    const QList<Thought> thoughts{
        makeThought(ThoughtBucket::draft, {QStringLiteral("d.png")}),
        makeThought(ThoughtBucket::shelf, {QStringLiteral("both.png")}),
        makeThought(ThoughtBucket::shared,
                    {QStringLiteral("s.png"), QStringLiteral("both.png"), QStringLiteral("st.png")}),
        makeThought(ThoughtBucket::trash, {QStringLiteral("st.png"), QStringLiteral("t.png")},
                    {QStringLiteral("memo.wav")}),
    };
    // Whole summaries are compared, so a figure not set here must come out as in a fresh Summary.
    // A file landing in an extra bucket fails the test too.
    Summary expected;
    expected.draftCount = 1;
    expected.shelfCount = 1;
    expected.sharedCount = 1;
    expected.trashCount = 1;
    expected.shelfFiles = 2;  // the draft's file and the name shelf and shared share
    expected.shelfBytes = 101;
    expected.sharedFiles = 2;  // a name of both shared and trash counts as shared
    expected.sharedBytes = 1010;
    expected.trashFiles = 2;
    expected.trashBytes = 30000;
    expected.cacheCount = 1;
    expected.cacheBytes = 5;
    EXPECT_EQ(measure(dir, thoughts), expected);
}

TEST(StorageSummary, CountsExportsAsSharedAndRendersAsCacheButNeverTheManifestHiddenEmptyOrFolders) {
    TempFolder dir;
    dir.write(QStringLiteral("Shelf.json"), bytes(70));
    dir.write(QStringLiteral(".directory"), bytes(7));
    dir.write(QStringLiteral("empty.png"), "");
    dir.write(QStringLiteral("Other/inside.png"), bytes(9));
    dir.write(QStringLiteral("Shared/REV/a.png"), bytes(11));
    dir.write(QStringLiteral("Shared/REV/deep/b.png"), bytes(13));
    dir.write(QStringLiteral("Rendered/a.png-X.mp4"), bytes(17));
    dir.write(QStringLiteral("Rendered/old/c.mp4"), bytes(19));
    dir.write(QStringLiteral("outside/big"), bytes(1000));
    // The link leads to a folder holding 1000 bytes. Neither the folder itself, which is no part
    // of Shared or Rendered, nor the way in through Rendered may add to the sums.
    QFile::link(dir.file(QStringLiteral("outside")), dir.file(QStringLiteral("Rendered/link")));
    Summary expected;
    expected.sharedFiles = 2;
    // 11 + 13: files below Shared count at any depth shown here and without a thought that owns
    // them. The renders are summed the same way, 17 + 19 = 36.
    expected.sharedBytes = 24;
    expected.cacheCount = 2;
    expected.cacheBytes = 36;
    EXPECT_EQ(measure(dir, {}), expected);
}

TEST(StorageSummary, AnUnreadableSidecarStillOwnsItsCaptureNamesButNotItsNarration) {
    TempFolder dir;
    dir.write(QStringLiteral("a.mp4"), bytes(100));
    dir.write(QStringLiteral("a.json"), "{not json");
    dir.write(QStringLiteral("a.mp4.mp4"), bytes(10));
    dir.write(QStringLiteral("a-voice-1.wav"), bytes(400));
    const Summary s = measure(dir, {makeThought(ThoughtBucket::trash, {QStringLiteral("a.mp4")})});
    EXPECT_EQ(s.trashFiles, 3);
    // 100 for the capture, 9 for the broken sidecar text and 10 for the movie. The narration can't
    // be tied to the thought without a readable sidecar, so its 400 bytes count as cache.
    EXPECT_EQ(s.trashBytes, 119);
    EXPECT_EQ(s.cacheCount, 1);
    EXPECT_EQ(s.cacheBytes, 400);
}

// Two names whose bytes are no text read alike; the thought that names them owns both, as the sweep
// keeps both.
TEST(StorageSummary, EntriesThatReadAlikeAreOwnedTogether) {
    TempFolder dir;
    // The files are made with the system call because a QString can't carry these bytes: neither
    // 0xFE nor 0xFF is valid in UTF-8, and both would turn into the same replacement character.
    for (const char* raw : {"a\xfe.png", "a\xff.png"}) {
        const QByteArray path = QFile::encodeName(dir.path()) + '/' + raw;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes(10).constData(), 10), 10);
        ::close(fd);
    }
    const QString alike = QStringLiteral("a") + QChar(0xFFFD) + QStringLiteral(".png");
    const Summary s = measure(dir, {makeThought(ThoughtBucket::shelf, {alike})});
    EXPECT_EQ(s.shelfFiles, 2);
    EXPECT_EQ(s.shelfBytes, 20);
    EXPECT_EQ(s.cacheCount, 0);
}

// Folders this large are walked by several threads at once; every file must land in the same bucket
// as in a small one, a name two thoughts far apart in the list own going to the earlier bucket.
TEST(StorageSummary, ALargeFolderIsSortedAsASmallOneWouldBe) {
    TempFolder dir;
    const ThoughtBucket buckets[] = {ThoughtBucket::shelf, ThoughtBucket::shared, ThoughtBucket::trash};
    // The thought count must be a multiple of 3, as the expected counts below divide it evenly
    // among the buckets. kPairs must stay at or below half of kThoughts, or a thought would be
    // paired twice.
    constexpr int kThoughts = 600, kPairs = 150, kStrays = 700, kExports = 150, kRenders = 200;
    Summary expected;
    // Bucket 0 is the shelf, 1 shared, 2 trash.
    const auto add = [&](int bucket, qint64 files, qint64 size) {
        std::int64_t* const into[][2] = {{&expected.shelfFiles, &expected.shelfBytes},
                                         {&expected.sharedFiles, &expected.sharedBytes},
                                         {&expected.trashFiles, &expected.trashBytes}};
        *into[bucket][0] += files;
        *into[bucket][1] += size;
    };
    QList<Thought> thoughts;
    for (int i = 0; i < kThoughts; ++i) {
        const QString base = QStringLiteral("c%1").arg(i);
        dir.write(base + QStringLiteral(".png"), bytes(10));
        dir.write(base + QStringLiteral(".json"), sidecarWithVoices({base + QStringLiteral("-voice-1.wav")}));
        dir.write(base + QStringLiteral("-voice-1.wav"), bytes(20));
        thoughts.append(makeThought(buckets[i % 3], {base + QStringLiteral(".png")}));
    }
    // pair-k belongs to thought k and to thought kThoughts - 1 - k.
    for (int k = 0; k < kPairs; ++k) {
        const QString pair = QStringLiteral("pair-%1.bin").arg(k);
        dir.write(pair, bytes(1));
        thoughts[k].files.append(pair);
        thoughts[kThoughts - 1 - k].files.append(pair);
        // The lower index is the earlier bucket and wins. For k = 0 the owners are thoughts 0 and
        // 599, with indexes 0 and 2, so the file counts as shelf; for k = 1 both are 1, so it
        // counts as shared.
        add(std::min(k % 3, (kThoughts - 1 - k) % 3), 1, 1);
    }
    // Three files each: 10 bytes of capture, 20 of narration and the sidecar, whose size is read
    // back because it grows with the digits in the name.
    for (int i = 0; i < kThoughts; ++i) add(i % 3, 3, 30 + dir.read(QStringLiteral("c%1.json").arg(i)).size());
    expected.shelfCount = expected.sharedCount = expected.trashCount = kThoughts / 3;
    for (int j = 0; j < kStrays; ++j) dir.write(QStringLiteral("stray-%1.tmp").arg(j), bytes(3));
    for (int e = 0; e < kExports; ++e) {
        dir.write(QStringLiteral("Shared/E%1/a.png").arg(e), bytes(7));
        dir.write(QStringLiteral("Shared/E%1/b.png").arg(e), bytes(7));
    }
    for (int r = 0; r < kRenders; ++r) dir.write(QStringLiteral("Rendered/c%1.png-R.mp4").arg(r), bytes(5));
    expected.sharedFiles += 2 * kExports;
    expected.sharedBytes += 14 * kExports;
    expected.cacheCount = kStrays + kRenders;
    expected.cacheBytes = 3 * kStrays + 5 * kRenders;

    EXPECT_EQ(measure(dir, thoughts), expected);
    // Again, with every sidecar now known unchanged.
    EXPECT_EQ(measure(dir, thoughts), expected);
}

TEST(StorageSummary, AnEmptyFolderGivesZeroesAndAMissingOneOnlyTheCounts) {
    TempFolder dir;
    EXPECT_EQ(measure(dir, {}), Summary{});
    // The thought counts come from the list and not from the disk, so they are right even when
    // there is no folder to walk.
    const Summary s =
        StoreTestShelf::measureStorage(dir.file(QStringLiteral("gone")), {makeThought(ThoughtBucket::shelf, {})});
    Summary expected;
    expected.shelfCount = 1;
    EXPECT_EQ(s, expected);
}

TEST(StorageSummary, IsMeasuredOffTheMainThreadAndCountsThoughtsInTheUndoWindow) {
    TempFolder dir;
    dir.write(QStringLiteral("a.png"), bytes(100));
    dir.write(QStringLiteral("b.png"), bytes(10));
    StoreTestShelf shelf(dir.path());
    const Thought a = makeThought(ThoughtBucket::shared, {QStringLiteral("a.png")});
    shelf.setThoughts({a, makeThought(ThoughtBucket::shelf, {QStringLiteral("b.png")})});
    // The deleted thought is still in its undo window, so its files must go on counting under
    // shared, the bucket it had before.
    shelf.softDelete({a.id});

    std::optional<Summary> summary;
    shelf.calculateStorage(&shelf, [&](const Summary& s) {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        summary = s;
    });
    EXPECT_FALSE(summary);  // never answered from inside the call
    ASSERT_TRUE(waitUntil([&] { return summary.has_value(); }));
    EXPECT_EQ(summary->sharedCount, 1);
    EXPECT_EQ(summary->sharedBytes, 100);
    EXPECT_EQ(summary->shelfCount, 1);
    EXPECT_EQ(summary->shelfBytes, 10);
}

TEST(StorageSummary, AReceiverThatIsGoneHearsNothing) {
    TempFolder dir;
    StoreTestShelf shelf(dir.path());
    bool called = false;
    auto* receiver = new QObject;
    shelf.calculateStorage(receiver, [&](const Summary&) { called = true; });
    // The receiver goes before the event loop has run again, so an answer still under way has
    // nobody to reach. The wait afterwards gives a wrong call time to show up.
    delete receiver;
    spinFor(200);
    EXPECT_FALSE(called);
}
