/*
 * Runs the store against real temporary folders: a test writes Shelf.json or lets the shelf write
 * it, then checks the file, the getters or both. TestShelf opens up the protected calls, so that
 * setThoughts fills the memory and persist or scheduleDebouncedPersist asks for the write. A write
 * may end after the call that began it, so a test waits with waitForWrites, or closes the shelf's
 * scope, before it reads the result. A store that cannot be opened turns read-only, carries an
 * issue text and must leave what is on disk alone.
 */
#include "store/Manifest.h"
#include "store/ThoughtShelf.h"

#include "support/FifoGuard.h"
#include "support/QtWait.h"
#include "support/TempFolder.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace glimmet;

namespace {

// A store whose protected writers tests can reach.
class TestShelf : public ThoughtShelf {
public:
    using ThoughtShelf::persist;
    using ThoughtShelf::scheduleDebouncedPersist;
    using ThoughtShelf::setThoughts;
    using ThoughtShelf::ThoughtShelf;
};

// The id is left to the default of Thought. Lookups by id in these tests need two calls to give
// two different ids.
Thought thought(ThoughtBucket bucket, QStringList files = {QStringLiteral("a.png")}) {
    Thought t;
    t.bucket = bucket;
    t.files = std::move(files);
    return t;
}

// The mask drops the file type bits and keeps the permissions. The struct starts zeroed, so a path
// that stat cannot read gives 0 and fails a comparison with 0700.
mode_t modeOf(const QString& path) {
    struct stat st = {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 0777;
}

}  // namespace

TEST(ThoughtShelf, CreatesAMissingRootOwnerOnlyAndStartsEmpty) {
    TempFolder dir;
    const QString root = dir.file(QStringLiteral("deep/er/Captures"));
    TestShelf shelf(root);
    EXPECT_TRUE(QFileInfo(root).isDir());
    EXPECT_EQ(modeOf(root), 0700u);
    // Parents made on the way to the root must be as private as the root itself.
    EXPECT_EQ(modeOf(dir.file(QStringLiteral("deep"))), 0700u);
    EXPECT_FALSE(shelf.readOnly());
    EXPECT_TRUE(shelf.issue().isEmpty());
    EXPECT_TRUE(shelf.thoughts().isEmpty());
    // Opening an empty root writes nothing; the manifest first appears with a write.
    EXPECT_FALSE(dir.exists(QStringLiteral("deep/er/Captures/Shelf.json")));
}

TEST(ThoughtShelf, LoadsTheManifestWithIndexesAndCounts) {
    TempFolder dir;
    // Two on the shelf, one shared and one in the trash give the counts 2, 1 and 1. The draft is
    // loaded but adds to none of them.
    QList<Thought> list{thought(ThoughtBucket::shelf), thought(ThoughtBucket::draft), thought(ThoughtBucket::shared),
                        thought(ThoughtBucket::trash), thought(ThoughtBucket::shelf)};
    dir.write(QStringLiteral("Shelf.json"), encodeManifest(list));
    TestShelf shelf(dir.path());
    EXPECT_EQ(shelf.thoughts(), list);
    EXPECT_EQ(shelf.shelfCount(), 2);
    EXPECT_EQ(shelf.sharedCount(), 1);
    EXPECT_EQ(shelf.trashCount(), 1);
    EXPECT_EQ(shelf.item(list[3].id), list[3]);
    EXPECT_EQ(shelf.item(std::nullopt), std::nullopt);
    EXPECT_EQ(shelf.item(QUuid::createUuid()), std::nullopt);
    EXPECT_EQ(shelf.item(list[0].id), list[0]);
}

TEST(ThoughtShelf, TheLaterOfTwoThoughtsWithOneIdWins) {
    TempFolder dir;
    Thought first = thought(ThoughtBucket::shelf);
    // The copy keeps the id, so the manifest holds a duplicate and the lookup has to settle on the
    // later entry.
    Thought second = first;
    second.note = QStringLiteral("later");
    dir.write(QStringLiteral("Shelf.json"), encodeManifest({first, second}));
    TestShelf shelf(dir.path());
    EXPECT_EQ(shelf.item(first.id)->note, QStringLiteral("later"));
}

TEST(ThoughtShelf, GalleryItemsIgnoreDrafts) {
    TempFolder dir;
    TestShelf shelf(dir.path());
    shelf.setThoughts({thought(ThoughtBucket::draft)});
    EXPECT_FALSE(shelf.hasGalleryItems());
    // The spy starts while the count is 0. The next list takes it to 1, which is announced; the
    // one after holds a different thought but the count stays 1, so no second signal comes.
    QSignalSpy spy(&shelf, &ThoughtShelf::shelfCountChanged);
    shelf.setThoughts({thought(ThoughtBucket::shelf)});
    EXPECT_TRUE(shelf.hasGalleryItems());
    shelf.setThoughts({thought(ThoughtBucket::shelf)});
    EXPECT_EQ(spy.count(), 1);  // only a real change is announced
}

TEST(ThoughtShelf, AnUnreadableManifestMakesTheStoreReadOnlyAndKeepsItsBytes) {
    // Nothing at all, no JSON, an entry without files and an unknown bucket. An empty file counts
    // as unreadable, unlike a missing one, which gives a writable empty store.
    const QByteArray cases[] = {"", "garbage", R"([{"note":"no files"}])", R"([{"files":["a.png"],"bucket":"bin"}])"};
    for (const QByteArray& bytes : cases) {
        TempFolder dir;
        dir.write(QStringLiteral("Shelf.json"), bytes);
        {
            TestShelf shelf(dir.path());
            EXPECT_TRUE(shelf.readOnly()) << bytes.constData();
            EXPECT_EQ(shelf.issue(), ThoughtShelf::kOpenIssue);
            EXPECT_TRUE(shelf.thoughts().isEmpty());
            // Each way to write is tried on the read-only store. The spin gives a debounced write
            // time to fire, and the scope ends before the bytes are compared, so a write made on
            // destruction would show up as well.
            shelf.setThoughts({thought(ThoughtBucket::shelf)});
            shelf.persist();
            shelf.scheduleDebouncedPersist();
            shelf.flushPendingPersist();
            spinFor(300);
        }
        EXPECT_EQ(dir.read(QStringLiteral("Shelf.json")), bytes);
    }
}

TEST(ThoughtShelf, AManifestThatIsNoRegularFileMakesTheStoreReadOnlyWithoutWaiting) {
    TempFolder dir;
    // Opening a FIFO for reading normally blocks until a writer comes, so a store that opened the
    // manifest without regard to its type could hang here. Persisting must not replace the FIFO
    // with a regular file either.
    FifoGuard fifo(dir.file(QStringLiteral("Shelf.json")));
    ASSERT_TRUE(fifo.made());
    {
        TestShelf shelf(dir.path());
        EXPECT_TRUE(shelf.readOnly());
        EXPECT_EQ(shelf.issue(), ThoughtShelf::kOpenIssue);
        shelf.setThoughts({thought(ThoughtBucket::shelf)});
        shelf.persist();
    }
    EXPECT_FALSE(fifo.unblocked());
    EXPECT_TRUE(fifo.stillAFifo());
}

TEST(ThoughtShelf, ARootThatCannotBeCreatedMakesTheStoreReadOnly) {
    TempFolder dir;
    dir.write(QStringLiteral("file"), "not a folder");
    // A path component is a regular file, so making the folder fails whatever the user's rights
    // are, even for root.
    TestShelf shelf(dir.file(QStringLiteral("file/Captures")));
    EXPECT_TRUE(shelf.readOnly());
    EXPECT_EQ(shelf.issue(), ThoughtShelf::kOpenIssue);
}

TEST(ThoughtShelf, PersistWritesTheManifestAndKeepsAnEarlierIssue) {
    TempFolder dir;
    TestShelf shelf(dir.path());
    const QList<Thought> list{thought(ThoughtBucket::shelf)};
    shelf.setThoughts(list);
    shelf.persist();
    shelf.waitForWrites();
    EXPECT_EQ(decodeManifest(dir.read(QStringLiteral("Shelf.json")), Date::now()).value(), list);

    // A write that fails leaves its text, and a later good write does not clear it.
    QFile::remove(dir.file(QStringLiteral("Shelf.json")));
    ::chmod(QFile::encodeName(dir.path()).constData(), 0500);
    // With mode 0500 no new file can be made in the folder. The old manifest was removed first
    // because an existing file could still be written in place there.
    shelf.persist();
    shelf.waitForWrites();
    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
    if (::geteuid() != 0) {  // root writes through the missing write bit
        EXPECT_EQ(shelf.issue(), ThoughtShelf::kSaveIssue);
    }
    // When run as root the write above succeeded, and that file must go before a folder can take
    // its name.
    QFile::remove(dir.file(QStringLiteral("Shelf.json")));
    dir.write(QStringLiteral("Shelf.json/blocker"), "x");  // a folder in the way fails for root too
    shelf.persist();
    shelf.waitForWrites();
    EXPECT_EQ(shelf.issue(), ThoughtShelf::kSaveIssue);
    // With the way clear this write succeeds, as the file's presence shows at the end, and yet the
    // issue text stays.
    QDir(dir.file(QStringLiteral("Shelf.json"))).removeRecursively();
    shelf.persist();
    shelf.waitForWrites();
    EXPECT_EQ(shelf.issue(), ThoughtShelf::kSaveIssue);
    EXPECT_TRUE(dir.exists(QStringLiteral("Shelf.json")));
}

TEST(ThoughtShelf, DebouncedWritesCollapseIntoOneAfterTheLastCall) {
    TempFolder dir;
    TestShelf shelf(dir.path());
    shelf.setThoughts({thought(ThoughtBucket::shelf)});
    QElapsedTimer clock;
    clock.start();
    // The calls come at about 0, 100 and 200 ms. A wait counted from the first call could end
    // within these 300 ms, so the checks show that each call starts the wait again.
    for (int i = 0; i < 3; ++i) {
        shelf.scheduleDebouncedPersist();
        spinFor(100);
        EXPECT_FALSE(dir.exists(QStringLiteral("Shelf.json")));
    }
    // The last call came one 100 ms spin before the loop ended: 300 on the clock gives 200. A file
    // seen at 445 then means a wait of 245, which passes.
    const qint64 lastCall = clock.elapsed() - 100;
    ASSERT_TRUE(waitUntil([&] { return dir.exists(QStringLiteral("Shelf.json")); }, 2000));
    EXPECT_GE(clock.elapsed() - lastCall, 240);
}

TEST(ThoughtShelf, FlushStartsTheWriteAtOnceAndTheWaitingWriteNeverFollows) {
    TempFolder dir;
    TestShelf shelf(dir.path());
    shelf.setThoughts({thought(ThoughtBucket::shelf)});
    shelf.scheduleDebouncedPersist();
    shelf.flushPendingPersist();
    shelf.waitForWrites();
    ASSERT_TRUE(dir.exists(QStringLiteral("Shelf.json")));
    // Removing the file makes a second write visible: if the debounce timer were still armed after
    // the flush, the file would come back during the spin.
    QFile::remove(dir.file(QStringLiteral("Shelf.json")));
    spinFor(400);
    EXPECT_FALSE(dir.exists(QStringLiteral("Shelf.json")));
    shelf.flushPendingPersist();  // nothing waits now
    EXPECT_FALSE(dir.exists(QStringLiteral("Shelf.json")));
}

TEST(ThoughtShelf, NamesFromTheManifestNeverLeaveTheRoot) {
    TempFolder dir;
    TestShelf shelf(dir.file(QStringLiteral("Captures")));
    const QString root = shelf.root();
    EXPECT_EQ(shelf.fileURL(QStringLiteral("a.png")), root + QStringLiteral("/a.png"));
    // Only the last path component is used. A name without a usable one, and the names the store
    // keeps for itself, give no path.
    EXPECT_EQ(shelf.fileURL(QStringLiteral("../../outside.png")), root + QStringLiteral("/outside.png"));
    EXPECT_EQ(shelf.fileURL(QStringLiteral("..")), std::nullopt);
    EXPECT_EQ(shelf.fileURL(QStringLiteral("Shelf.json")), std::nullopt);
    EXPECT_EQ(shelf.fileURL(QStringLiteral("Rendered")), std::nullopt);
}

TEST(ThoughtShelf, ANameWithHalfASurrogatePairIsKeptOnRewriteAndNeverDeletesAnotherFile) {
    TempFolder dir;
    // The raw string passes the escapes on to the JSON parser, which yields a lone half of a pair
    // in the name and in the note.
    dir.write(QStringLiteral("Shelf.json"), R"([{"files":["a\ud83d.png"],"note":"n\udc00"}])");
    // This is the file the thought's name would hit if the half pair were turned into a question
    // mark on its way to the file system.
    dir.write(QStringLiteral("a?.png"), "someone else's");
    const QString name = QStringLiteral("a") + QChar(0xd83d) + QStringLiteral(".png");
    {
        TestShelf shelf(dir.path());
        ASSERT_FALSE(shelf.readOnly());
        ASSERT_EQ(shelf.thoughts().size(), 1);
        const Thought t = shelf.thoughts().first();
        EXPECT_EQ(t.files, QStringList{name});
        // The edit forces a rewrite, so the name and note have to survive encoding and not just
        // loading.
        shelf.edit(t.id, [](Thought& changed) { changed.bucket = ThoughtBucket::trash; });
        shelf.flushPendingPersist();
    }
    const auto back = decodeManifest(dir.read(QStringLiteral("Shelf.json")), Date::now());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->first().files, QStringList{name});
    EXPECT_EQ(back->first().note, QStringLiteral("n") + QChar(0xdc00));

    // A second shelf loads the rewritten manifest and deletes the thought for good, which is the
    // step that could reach the other file.
    TestShelf shelf(dir.path());
    shelf.deleteThoughts({shelf.thoughts().first().id});
    EXPECT_EQ(dir.read(QStringLiteral("a?.png")), QByteArray("someone else's"));
}
