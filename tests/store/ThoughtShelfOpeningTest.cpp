/*
 * Checks how a store takes in an existing manifest: in the background, at the first use that needs
 * the list, or not at all when there is none. The danger throughout is a change made before the
 * read has ended, which could write a partial list over the full one or let the sweep delete files
 * that are still in use. The tests therefore compare the list in memory, the media files and the
 * manifest after each use. Signals about the new list arrive through the event loop, so tests wait
 * for opened before counting them.
 */
#include "StoreTestShelf.h"

#include "store/Manifest.h"
#include "support/FileAge.h"
#include "support/QtWait.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

using namespace glimmet;

namespace {

using Opening = ThoughtShelf::Opening;

// A Captures folder with a manifest of a shelf and a shared thought whose files are a day old, so a
// sweep that saw no list would take them for orphans.
struct Folder {
    TempFolder dir;
    Thought onShelf = makeThought(ThoughtBucket::shelf, {QStringLiteral("a.png")});
    Thought shared = makeThought(ThoughtBucket::shared, {QStringLiteral("b.png")});

    Folder() {
        // Has to be set before the manifest is encoded below, as one case compares the thought
        // read back with this one in full.
        shared.sharedAt = Date::now();
        dir.write(QStringLiteral("Shelf.json"), encodeManifest({onShelf, shared}));
        for (const char* name : {"a.png", "b.png"}) {
            dir.write(QLatin1String(name), bytes(10));
            setModified(dir.file(QLatin1String(name)), Date::now().plus(-86400));
        }
    }
    // The ids come in the order of the manifest, so a comparison also catches a list written in
    // the wrong order.
    QList<QUuid> manifestIDs() const {
        const auto decoded = decodeManifest(dir.read(QStringLiteral("Shelf.json")), Date::now());
        QList<QUuid> ids;
        for (const Thought& t : decoded.value()) ids.append(t.id);
        return ids;
    }
};

QList<QUuid> idsOf(const QList<Thought>& thoughts) {
    QList<QUuid> ids;
    for (const Thought& t : thoughts) ids.append(t.id);
    return ids;
}

}  // namespace

// Whatever comes first after launch, while the manifest has not been read, sees the list it holds.
TEST(ThoughtShelfOpening, TheFirstUseBeforeTheReadSeesTheWholeList) {
    struct Case {
        const char* name;
        // Runs the use; returns the id of a thought it added, if any.
        std::function<QUuid(StoreTestShelf&, Folder&)> use;
        // False only for the use that removes the shared thought, which must take its file b.png
        // along.
        bool sharedStays = true;
    };
    const Case cases[] = {
        {"a capture arriving",
         [](StoreTestShelf& s, Folder& f) {
             f.dir.write(QStringLiteral("c.png"), bytes(10));
             return s.add(f.dir.file(QStringLiteral("c.png")), std::nullopt, ThoughtBucket::draft);
         }},
        {"the sweep",
         [](StoreTestShelf& s, Folder&) {
             s.purgeExpired(CaptureRetention::forever, Date::now(), false, std::nullopt);
             return QUuid();
         }},
        {"the sweep in the background",
         [](StoreTestShelf& s, Folder&) {
             bool done = false;
             s.purgeExpiredInBackground(CaptureRetention::forever, Date::now(), false, std::nullopt,
                                        [&](const CleanupResult&) { done = true; });
             // The callback writes to a local variable, so the use may not return before it has
             // run.
             EXPECT_TRUE(waitUntil([&] { return done; }));
             return QUuid();
         }},
        {"a note typed and flushed",
         [](StoreTestShelf& s, Folder& f) {
             s.editNote(f.onShelf.id, QStringLiteral("typed"));
             // A flush alone does not bring the list in; it is the note edit before it that needs
             // the thought and so forces the read.
             s.flushPendingPersist();
             return QUuid();
         }},
        {"the gallery's list",
         [](StoreTestShelf& s, Folder& f) {
             EXPECT_EQ(s.item(f.shared.id), f.shared);
             return QUuid();
         }},
        {"clearing the shared thoughts",
         [](StoreTestShelf& s, Folder&) {
             s.clearSharedAndCache(std::nullopt);
             return QUuid();
         },
         false},
    };
    for (const Case& c : cases) {
        Folder f;
        // With this mode no read starts by itself, so the store is certain to be closed when the
        // use begins, however fast the disk is.
        StoreTestShelf shelf(f.dir.path(), nullptr, Opening::whenFirstUsed);
        ASSERT_FALSE(shelf.isOpen()) << c.name;
        const QUuid added = c.use(shelf, f);
        EXPECT_TRUE(shelf.isOpen()) << c.name;
        // A new capture goes on top: the arriving one gives capture, shelf, shared, while clearing
        // the shared thoughts leaves the shelf thought alone.
        QList<QUuid> expected{f.onShelf.id};
        if (c.sharedStays) expected.append(f.shared.id);
        if (!added.isNull()) expected.prepend(added);
        EXPECT_EQ(idsOf(shelf.thoughts()), expected) << c.name;
        EXPECT_TRUE(f.dir.exists(QStringLiteral("a.png"))) << c.name;
        EXPECT_EQ(f.dir.exists(QStringLiteral("b.png")), c.sharedStays) << c.name;
        shelf.waitForWrites();
        // A use that wrote before the read was in would show here as a manifest without the older
        // thoughts.
        EXPECT_EQ(f.manifestIDs(), expected) << c.name;
    }
}

TEST(ThoughtShelfOpening, ObserversHearOfTheListAfterTheReadThatNeededItNotInsideIt) {
    Folder f;
    StoreTestShelf shelf(f.dir.path(), nullptr, Opening::whenFirstUsed);
    QSignalSpy thoughts(&shelf, &ThoughtShelf::thoughtsChanged);
    QSignalSpy shelfCount(&shelf, &ThoughtShelf::shelfCountChanged);
    QSignalSpy opened(&shelf, &ThoughtShelf::opened);
    // The counts answer from what is in, and do not wait.
    EXPECT_FALSE(shelf.hasGalleryItems());
    EXPECT_FALSE(shelf.isOpen());
    // Nor does a flush, which has nothing to write before the list is in (the island hidden at launch).
    shelf.flushPendingPersist();
    EXPECT_FALSE(shelf.isOpen());
    // Asking for the list, unlike asking for the counts, forces the read and returns with both
    // thoughts in.
    EXPECT_EQ(shelf.thoughts().size(), 2);
    EXPECT_EQ(shelf.shelfCount(), 1);
    // The list is already complete but nothing has been announced: an observer called from inside
    // the read would run in the middle of its caller's work.
    EXPECT_TRUE(thoughts.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(thoughts.size(), 1);
    EXPECT_EQ(shelfCount.size(), 1);
}

TEST(ThoughtShelfOpening, OpensInTheBackgroundAndSaysSo) {
    TempFolder dir;
    QList<Thought> list;
    for (int i = 0; i < 3000; ++i) list.append(makeThought(ThoughtBucket::shelf, {QStringLiteral("c%1.png").arg(i)}));
    dir.write(QStringLiteral("Shelf.json"), encodeManifest(list));
    StoreTestShelf shelf(dir.path());
    QSignalSpy counted(&shelf, &ThoughtShelf::shelfCountChanged);
    QSignalSpy opened(&shelf, &ThoughtShelf::opened);
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_TRUE(shelf.isOpen());
    // One signal covers the whole list, not one for each of the 3000 thoughts.
    EXPECT_EQ(counted.size(), 1);
    EXPECT_EQ(shelf.shelfCount(), 3000);
    EXPECT_EQ(shelf.item(list[1234].id), list[1234]);
}

TEST(ThoughtShelfOpening, AnUnreadableManifestFoundInTheBackgroundMakesTheStoreReadOnly) {
    TempFolder dir;
    // An entry without files cannot be decoded.
    dir.write(QStringLiteral("Shelf.json"), "[{\"note\":\"no files\"}]");
    {
        StoreTestShelf shelf(dir.path());
        QSignalSpy issue(&shelf, &ThoughtShelf::issueChanged);
        QSignalSpy opened(&shelf, &ThoughtShelf::opened);
        ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
        EXPECT_EQ(issue.size(), 1);
        EXPECT_EQ(shelf.issue(), ThoughtShelf::kOpenIssue);
        EXPECT_TRUE(shelf.readOnly());
        // The add is tried on the read-only store, which is then destroyed, so the comparison
        // after the block also covers anything written on the way out.
        shelf.add(dir.file(QStringLiteral("x.png")), std::nullopt, ThoughtBucket::draft);
        shelf.waitForWrites();
    }
    EXPECT_EQ(dir.read(QStringLiteral("Shelf.json")), "[{\"note\":\"no files\"}]");
}

TEST(ThoughtShelfOpening, WithoutAManifestTheStoreIsOpenAtOnce) {
    TempFolder dir;
    // The folder named here does not exist yet, so there is nothing to read and the constructor
    // can leave the store open.
    StoreTestShelf shelf(dir.file(QStringLiteral("Captures")));
    EXPECT_TRUE(shelf.isOpen());
    EXPECT_FALSE(shelf.readOnly());
}

TEST(ThoughtShelfOpening, AStoreGoneBeforeItsReadEndedLeavesTheManifestAlone) {
    TempFolder dir;
    QList<Thought> list;
    // A long list makes it likely that the read is still running when the store is destroyed
    // straight after its construction.
    for (int i = 0; i < 20000; ++i) list.append(makeThought(ThoughtBucket::shelf, {QStringLiteral("c%1.png").arg(i)}));
    const QByteArray manifest = encodeManifest(list);
    dir.write(QStringLiteral("Shelf.json"), manifest);
    { StoreTestShelf shelf(dir.path()); }
    // Runs whatever the read may have posted to this thread, which must not reach the destroyed
    // store.
    QCoreApplication::processEvents();
    EXPECT_EQ(dir.read(QStringLiteral("Shelf.json")), manifest);
}
