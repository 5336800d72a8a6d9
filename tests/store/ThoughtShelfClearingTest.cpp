/*
 * Checks the two ways of emptying a store, clearSharedAndCache and clearAllCaptures, by comparing
 * the returned result, the thoughts in memory and the entries left in the folder with what should
 * remain. The MixedStore tests share one folder with thoughts in four buckets beside sidecars,
 * narration, renders, strays and hidden files. The ClearingStorage tests each build a small folder
 * for one edge, such as the undo window, a read-only store, links leading outside or files still
 * being written.
 */
#include "StoreTestShelf.h"

#include "platform/Uuid.h"
#include "store/Manifest.h"

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace glimmet;

namespace {

// System is there to list links whose target is gone, which Qt leaves out otherwise. The sort goes
// by character code: dot names, then capitals, then lower case, with "a-memo.wav" before "a.json",
// and expected lists have to be written in that order.
QStringList entriesOf(const QString& path) {
    QStringList names = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

QList<QUuid> ids(const QList<Thought>& thoughts) {
    QList<QUuid> list;
    for (const Thought& t : thoughts) list.append(t.id);
    return list;
}

// Two shelf thoughts, one shared, one trashed and two drafts, each with its files on disk.
struct Mixed {
    Thought shelfA = makeThought(ThoughtBucket::shelf, {QStringLiteral("a.png")}, {QStringLiteral("a-memo.wav")});
    Thought shelfB = makeThought(ThoughtBucket::shelf, {QStringLiteral("b.mp4")});
    Thought shared = makeThought(ThoughtBucket::shared, {QStringLiteral("s.png")});
    Thought trashed = makeThought(ThoughtBucket::trash, {QStringLiteral("t.png")});
    Thought openDraft = makeThought(ThoughtBucket::draft, {QStringLiteral("d1.png")});
    Thought oldDraft = makeThought(ThoughtBucket::draft, {QStringLiteral("d2.png")});

    // Kept and removed thoughts alternate, so comparing ids afterwards also shows that the
    // survivors keep their order.
    QList<Thought> all() const { return {shelfA, shared, openDraft, shelfB, trashed, oldDraft}; }

    void write(const TempFolder& dir) const {
        for (const char* name : {"a.png", "a.png.mp4", "a-voice-1.wav", "a-memo.wav", "b.mp4", "b-voice-9.wav", "s.png",
                                 "t.png", "d1.png", "d2.png", "stray.bin", ".directory"})
            dir.write(QLatin1String(name), "x");
        dir.write(QStringLiteral("a.json"), sidecarWithVoices({QStringLiteral("a-voice-1.wav")}));
        // Nothing readable ties b-voice-9.wav to b.mp4, yet clearSharedAndCache is expected to
        // keep it, together with this sidecar.
        dir.write(QStringLiteral("b.json"), "unreadable");
        dir.write(QStringLiteral("d1.json"), sidecarWithVoices({}));
        dir.write(QStringLiteral("Folder/x.png"), "x");
        // This copy belongs to a thought that stays on the shelf, which shows that copies under
        // Shared go even then.
        dir.write(QStringLiteral("Shared/") + uuidText(shelfA.revision) + QStringLiteral("/a.png"), "x");
        dir.write(QStringLiteral("Shared/.hidden"), "x");
        dir.write(QStringLiteral("Rendered/b.mp4-R.mp4"), "x");
        dir.write(QStringLiteral("Rendered/.hidden"), "x");
    }
};

// A store holding the mixed thoughts with their files.
class MixedStore : public ::testing::Test {
protected:
    // The shelf is already built when this body runs, so it opens an empty folder and gets files
    // and thoughts afterwards.
    MixedStore() {
        m.write(dir);
        shelf.setThoughts(m.all());
    }

    // Declared before shelf, which takes its path: members are built in this order and destroyed
    // in reverse, so the folder outlives the store.
    TempFolder dir;
    StoreTestShelf shelf{dir.path()};
    Mixed m;
};

}  // namespace

TEST_F(MixedStore, ClearSharedAndCacheKeepsTheShelfAndTheOpenDraft) {
    const CleanupResult result = shelf.clearSharedAndCache(m.openDraft.id);
    // The three are the shared thought, the trashed one and the draft whose id was not passed.
    EXPECT_EQ(result, (CleanupResult{3, false}));
    EXPECT_EQ(ids(shelf.thoughts()), (QList<QUuid>{m.shelfA.id, m.openDraft.id, m.shelfB.id}));
    // The manifest must match the list in memory as soon as the call returns, with no wait in
    // between.
    EXPECT_EQ(ids(*decodeManifest(dir.read(QStringLiteral("Shelf.json")), Date::now())), ids(shelf.thoughts()));
    // stray.bin and Folder are gone, while .directory stays at the top. Shared and Rendered remain
    // as folders but lose everything in them, hidden files included.
    EXPECT_EQ(entriesOf(dir.path()),
              (QStringList{".directory", "Rendered", "Shared", "Shelf.json", "a-memo.wav", "a-voice-1.wav", "a.json",
                           "a.png", "a.png.mp4", "b-voice-9.wav", "b.json", "b.mp4", "d1.json", "d1.png"}));
    EXPECT_TRUE(entriesOf(dir.file(QStringLiteral("Shared"))).isEmpty());
    EXPECT_TRUE(entriesOf(dir.file(QStringLiteral("Rendered"))).isEmpty());
}

TEST_F(MixedStore, WithoutADraftToKeepEveryDraftGoes) {
    // The same three as with an open draft, plus the d1.png draft that no id protects now.
    EXPECT_EQ(shelf.clearSharedAndCache(std::nullopt).removedThoughts, 4);
    EXPECT_EQ(ids(shelf.thoughts()), (QList<QUuid>{m.shelfA.id, m.shelfB.id}));
    EXPECT_FALSE(dir.exists(QStringLiteral("d1.png")));
}

TEST(ClearingStorage, OnlyShelfThoughtsWritesNoManifestYetEmptiesTheFolders) {
    TempFolder dir;
    StoreTestShelf shelf(dir.path());
    const Thought kept = makeThought(ThoughtBucket::shelf, {QStringLiteral("k.png")});
    shelf.setThoughts({kept});
    dir.write(QStringLiteral("k.png"), "x");
    dir.write(QStringLiteral("young-stray.png"), "x");
    dir.write(QStringLiteral("Rendered/k.png-R.mp4"), "x");
    // No thought leaves, so the count is 0 and no manifest is written, but the stray goes although
    // it was made a moment ago.
    EXPECT_EQ(shelf.clearSharedAndCache(std::nullopt), (CleanupResult{0, false}));
    EXPECT_FALSE(dir.exists(QStringLiteral("Shelf.json")));
    EXPECT_EQ(entriesOf(dir.path()), (QStringList{"Rendered", "k.png"}));  // a missing Shared is not made
    EXPECT_TRUE(entriesOf(dir.file(QStringLiteral("Rendered"))).isEmpty());
}

TEST(ClearingStorage, ADeletionInItsUndoWindowBecomesFinalButIsNotCounted) {
    TempFolder dir;
    StoreTestShelf shelf(dir.path());
    const Thought soft = makeThought(ThoughtBucket::shelf, {QStringLiteral("soft.png")});
    const Thought shared = makeThought(ThoughtBucket::shared, {QStringLiteral("s.png")});
    dir.write(QStringLiteral("soft.png"), "x");
    shelf.setThoughts({soft, shared});
    shelf.softDelete({soft.id});
    // The count covers the shared thought alone, though soft.png is deleted too and its undo is
    // gone.
    EXPECT_EQ(shelf.clearSharedAndCache(std::nullopt).removedThoughts, 1);
    EXPECT_FALSE(dir.exists(QStringLiteral("soft.png")));
    EXPECT_FALSE(shelf.canUndo());
}

TEST_F(MixedStore, ClearAllLeavesOnlyTheManifestAndHiddenFiles) {
    // Every bucket counts here, the open draft included: six thoughts in all.
    EXPECT_EQ(shelf.clearAllCaptures(), (CleanupResult{6, false}));
    EXPECT_TRUE(shelf.thoughts().isEmpty());
    // Unlike the narrower clearing, this one also removes the Shared and Rendered folders
    // themselves.
    EXPECT_EQ(entriesOf(dir.path()), (QStringList{".directory", "Shelf.json"}));
    EXPECT_EQ(dir.read(QStringLiteral("Shelf.json")), QByteArray("[]"));
}

TEST(ClearingStorage, ClearAllOnAnEmptyStoreStillWritesTheManifest) {
    TempFolder dir;
    StoreTestShelf shelf(dir.path());
    dir.write(QStringLiteral("stray.png"), "x");
    // The count is of thoughts, not files, so it is 0 even though the stray is deleted.
    EXPECT_EQ(shelf.clearAllCaptures(), (CleanupResult{0, false}));
    EXPECT_EQ(entriesOf(dir.path()), (QStringList{"Shelf.json"}));
}

TEST(ClearingStorage, AReadOnlyStoreChangesNothing) {
    TempFolder dir;
    // The files go in before the shelf is built, because the shelf settles on being read-only over
    // the Shelf.json it finds.
    dir.write(QStringLiteral("Shelf.json"), "");
    dir.write(QStringLiteral("a.png"), "x");
    dir.write(QStringLiteral("Rendered/r.mp4"), "x");
    StoreTestShelf shelf(dir.path());
    ASSERT_TRUE(shelf.readOnly());
    shelf.setThoughts({makeThought(ThoughtBucket::shared, {QStringLiteral("a.png")})});
    const QStringList before = entriesOf(dir.path());
    // A refusal gives a count of 0 with failed set, and leaves both the thoughts in memory and the
    // files as they were.
    EXPECT_EQ(shelf.clearSharedAndCache(std::nullopt), (CleanupResult{0, true}));
    EXPECT_EQ(shelf.clearAllCaptures(), (CleanupResult{0, true}));
    EXPECT_EQ(shelf.thoughts().size(), 1);
    EXPECT_EQ(entriesOf(dir.path()), before);
    EXPECT_TRUE(dir.exists(QStringLiteral("Rendered/r.mp4")));
    EXPECT_TRUE(dir.read(QStringLiteral("Shelf.json")).isEmpty());
}

TEST(ClearingStorage, NeverFollowsALinkOutOfTheCapturesFolder) {
    TempFolder dir;
    TempFolder outside;
    outside.write(QStringLiteral("precious.txt"), "keep me");
    outside.write(QStringLiteral("sub/also.txt"), "keep me");
    StoreTestShelf shelf(dir.path());
    // Four links lead outside: one to a folder and one to a file at the top, one inside a real
    // subfolder, and one standing in for Shared. A removal that walked through any of them would
    // delete files in the other folder.
    ASSERT_TRUE(QFile::link(outside.path(), dir.file(QStringLiteral("link-to-outside"))));
    ASSERT_TRUE(QFile::link(outside.file(QStringLiteral("precious.txt")), dir.file(QStringLiteral("file-link"))));
    dir.write(QStringLiteral("Inner/x.png"), "x");
    ASSERT_TRUE(QFile::link(outside.path(), dir.file(QStringLiteral("Inner/deeper"))));
    ASSERT_TRUE(QFile::link(outside.path(), dir.file(QStringLiteral("Shared"))));

    EXPECT_FALSE(shelf.clearSharedAndCache(std::nullopt).failed);
    EXPECT_TRUE(outside.exists(QStringLiteral("precious.txt")));
    EXPECT_TRUE(outside.exists(QStringLiteral("sub/also.txt")));
    // The link itself is a stray and has to go; isSymLink looks at the link, not at what it points
    // to.
    EXPECT_FALSE(QFileInfo(dir.file(QStringLiteral("link-to-outside"))).isSymLink());

    EXPECT_FALSE(shelf.clearAllCaptures().failed);
    EXPECT_EQ(entriesOf(outside.path()), (QStringList{"precious.txt", "sub"}));
    EXPECT_TRUE(outside.exists(QStringLiteral("sub/also.txt")));
    // The link named Shared is gone as well by now, and Inner with the link it held.
    EXPECT_EQ(entriesOf(dir.path()), (QStringList{"Shelf.json"}));
}

TEST(ClearingStorage, RefusesAFolderThatIsNoLongerTheStores) {
    TempFolder dir;
    // The store sits one level down so that its folder can be renamed away. Nothing in the test
    // creates Captures, so the rename relies on the shelf having made it.
    const QString root = dir.file(QStringLiteral("Captures"));
    StoreTestShelf shelf(root);
    shelf.setThoughts({makeThought(ThoughtBucket::shared, {QStringLiteral("s.png")})});
    // Someone moved the folder away and put a link to their documents in its place.
    ASSERT_TRUE(QDir(dir.path()).rename(QStringLiteral("Captures"), QStringLiteral("Moved")));
    dir.write(QStringLiteral("Documents/thesis.txt"), "years of work");
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("Documents")), root));
    // The path still leads to a folder, but not to the one the store was opened on, so both calls
    // give up before removing anything, even the thought in memory.
    EXPECT_EQ(shelf.clearAllCaptures(), (CleanupResult{0, true}));
    EXPECT_EQ(shelf.clearSharedAndCache(std::nullopt), (CleanupResult{0, true}));
    EXPECT_TRUE(dir.exists(QStringLiteral("Documents/thesis.txt")));
    EXPECT_EQ(shelf.thoughts().size(), 1);
}

TEST(ClearingStorage, LeavesCapturesThatAreStillBeingWritten) {
    TempFolder dir;
    StoreTestShelf shelf(dir.path());
    dir.write(QStringLiteral("incoming.mp4.partial"), "x");
    dir.write(QStringLiteral("usb.mp4"), "x");
    dir.write(QStringLiteral("Rendered/k.png-R.mp4"), "x");
    dir.write(QStringLiteral("Rendered/old.mp4"), "x");
    // Names are relative to the captures folder, subfolder included. The results of hold stay in
    // locals to the end of the test, so the files count as being written during both clearings.
    const auto partial = shelf.writers()->hold(QStringLiteral("incoming.mp4.partial"));
    const auto usb = shelf.writers()->hold(QStringLiteral("usb.mp4"));
    const auto render = shelf.writers()->hold(QStringLiteral("Rendered/k.png-R.mp4"));
    shelf.clearSharedAndCache(std::nullopt);
    EXPECT_TRUE(dir.exists(QStringLiteral("incoming.mp4.partial")));
    EXPECT_TRUE(dir.exists(QStringLiteral("usb.mp4")));
    EXPECT_TRUE(dir.exists(QStringLiteral("Rendered/k.png-R.mp4")));
    EXPECT_FALSE(dir.exists(QStringLiteral("Rendered/old.mp4")));
    // Put back so that the second clearing also has an unheld render to remove beside the held
    // one.
    dir.write(QStringLiteral("Rendered/old.mp4"), "x");
    shelf.clearAllCaptures();
    // Rendered survives this time because a held file is still in it; Shelf.json is written as
    // usual.
    EXPECT_EQ(entriesOf(dir.path()), (QStringList{"Rendered", "Shelf.json", "incoming.mp4.partial", "usb.mp4"}));
    EXPECT_EQ(entriesOf(dir.file(QStringLiteral("Rendered"))), (QStringList{"k.png-R.mp4"}));
}

TEST(ClearingStorage, AnItemThatCannotBeDeletedSetsFailedButTheRestGoes) {
    TempFolder dir;
    StoreTestShelf shelf(dir.path());
    // A memo name longer than any file system allows cannot be removed, for a reason other than being missing.
    shelf.setThoughts({makeThought(ThoughtBucket::shared, {QStringLiteral("s.png")}, {QString(300, u'x')})});
    dir.write(QStringLiteral("s.png"), "x");
    dir.write(QStringLiteral("stray.png"), "x");
    // The shared thought counts as removed although its memo could not be deleted, and failed
    // reports the leftover. The checks below show that the failure did not stop the clearing.
    EXPECT_EQ(shelf.clearSharedAndCache(std::nullopt), (CleanupResult{1, true}));
    EXPECT_FALSE(dir.exists(QStringLiteral("s.png")));
    EXPECT_FALSE(dir.exists(QStringLiteral("stray.png")));
}
