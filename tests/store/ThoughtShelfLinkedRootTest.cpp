/*
 * Checks that removals work when the Captures folder is reached through a symbolic link, and that
 * they do not follow a link changed after the store was opened. LinkedCaptures builds a real
 * folder under Disk and a linked path to it under Data; the shelf is given the linked path, while
 * the tests look at the real one. The first test runs each entry of the removals() table in both
 * layouts. The second swaps the folder or the link between opening and deleting, then checks that
 * files elsewhere are untouched.
 */
#include "StoreTestShelf.h"

#include "platform/Uuid.h"
#include "support/QtWait.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>

using namespace glimmet;

namespace {

// How the Captures folder on the other disk ("Disk/Captures") is reached from where the store is
// rooted ("Data/Captures").
enum class Layout { capturesIsALink, parentIsALink };

const char* layoutName(Layout layout) {
    return layout == Layout::capturesIsALink ? "Captures is a link" : "the parent folder is a link";
}

// Both layouts end with the same root, Data/Captures, leading to Disk/Captures. In one, Data is a
// real folder holding the link; in the other, Data itself is the link and Captures is an ordinary
// folder behind it, so testing only the last path component for a link would miss it.
struct LinkedCaptures {
    explicit LinkedCaptures(Layout layout) {
        EXPECT_TRUE(QDir().mkpath(dir.file(QStringLiteral("Disk/Captures"))));
        if (layout == Layout::capturesIsALink) {
            EXPECT_TRUE(QDir().mkpath(dir.file(QStringLiteral("Data"))));
            EXPECT_TRUE(QFile::link(dir.file(QStringLiteral("Disk/Captures")), root));
        } else {
            EXPECT_TRUE(QFile::link(dir.file(QStringLiteral("Disk")), dir.file(QStringLiteral("Data"))));
        }
    }
    // Goes by the real path, as onDisk does, so what a test writes and checks does not depend on
    // the link under test.
    void write(const QString& name) const { dir.write(QStringLiteral("Disk/Captures/") + name, "x"); }
    bool onDisk(const QString& name) const { return dir.exists(QStringLiteral("Disk/Captures/") + name); }

    TempFolder dir;
    // Must stay declared after dir, whose path it uses when it is initialized. The constructor
    // body then finds both ready.
    const QString root = dir.file(QStringLiteral("Data/Captures"));
};

// One fixed moment for both the trashing time and the purge, so the age of an expired thought does
// not depend on how long the tests take.
const Date kNow = Date::now();

// Thirty days, or 2,592,000 seconds, before kNow, which is well beyond the one-day retention the
// purges use.
Thought trashedLongAgo(const QString& file) {
    Thought t = makeThought(ThoughtBucket::trash, {file});
    t.trashedAt = kNow.plus(-30 * 86400.0);
    return t;
}

// Turns the background purge into a blocking call by waiting until its callback has delivered a
// result. If none arrives, the returned -1 with a true flag matches no expected report, so the
// caller's comparison fails too.
CleanupResult purgeInBackground(StoreTestShelf& shelf) {
    std::optional<CleanupResult> result;
    shelf.purgeExpiredInBackground(CaptureRetention::oneDay, kNow, false, std::nullopt,
                                   [&](const CleanupResult& r) { result = r; });
    EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
    return result.value_or(CleanupResult{-1, true});
}

// One row of the table: the starting list, the action and what should be left. The paths in gone
// and kept are relative to the Captures folder. An action that gives no report returns nullopt and
// expects nullopt, so both kinds go through the same comparison.
struct Removal {
    const char* what;
    // The thoughts on the list, then what the removal does; its report, where it gives one.
    QList<Thought> thoughts;
    // Receives the same list that was given to the shelf, so an action can take an id from it by
    // position.
    std::function<std::optional<CleanupResult>(StoreTestShelf&, const QList<Thought>&)> remove;
    std::optional<CleanupResult> expected;
    QStringList gone;
    QStringList kept;
};

// Builds new thoughts on each call, so no run shares them with another. The rows are chosen so
// that most leave b.png behind, which shows that a removal reaches through the link without taking
// more than it should.
QList<Removal> removals() {
    const Thought a = makeThought(ThoughtBucket::shelf, {QStringLiteral("a.png")});
    const Thought b = makeThought(ThoughtBucket::shelf, {QStringLiteral("b.png")});
    const Thought pair = makeThought(ThoughtBucket::shelf, {QStringLiteral("a.png"), QStringLiteral("b.png")});
    const Thought shared = makeThought(ThoughtBucket::shared, {QStringLiteral("a.png")});
    const Thought trashed = makeThought(ThoughtBucket::trash, {QStringLiteral("a.png")});
    const Thought expired = trashedLongAgo(QStringLiteral("a.png"));
    return {
        {"deleting a thought",
         {a, b},
         [](StoreTestShelf& shelf, const QList<Thought>& t) -> std::optional<CleanupResult> {
             shelf.deleteThoughts({t[0].id});
             return std::nullopt;
         },
         std::nullopt,
         {"a.png"},
         {"b.png"}},
        {"removing one capture of two",
         {pair},
         [](StoreTestShelf& shelf, const QList<Thought>& t) -> std::optional<CleanupResult> {
             EXPECT_TRUE(shelf.removeFile(0, t[0].id));
             return std::nullopt;
         },
         std::nullopt,
         {"a.png"},
         {"b.png"}},
        {"emptying the Trash once its undo window ends",
         {trashed, b},
         [](StoreTestShelf& shelf, const QList<Thought>&) -> std::optional<CleanupResult> {
             // Emptying the Trash only starts the undo window and leaves the files in place.
             // Ending the window by hand makes the deletion final without a real wait.
             shelf.emptyTrash();
             shelf.commitPendingTrash();
             return std::nullopt;
         },
         std::nullopt,
         {"a.png"},
         {"b.png"}},
        {"purging what expired",
         {expired, b},
         [](StoreTestShelf& shelf, const QList<Thought>&) -> std::optional<CleanupResult> {
             return shelf.purgeExpired(CaptureRetention::oneDay, kNow, false, std::nullopt);
         },
         CleanupResult{1, false},
         {"a.png"},
         {"b.png"}},
        {"purging what expired in the background",
         {expired, b},
         [](StoreTestShelf& shelf, const QList<Thought>&) -> std::optional<CleanupResult> {
             return purgeInBackground(shelf);
         },
         CleanupResult{1, false},
         {"a.png"},
         {"b.png"}},
        {"clearing shared storage",
         {shared, b},
         [](StoreTestShelf& shelf, const QList<Thought>&) -> std::optional<CleanupResult> {
             // Takes the shared thought's capture and also the contents of Shared and Rendered,
             // yet the expected count is 1: the export and the render do not add to it.
             return shelf.clearSharedAndCache(std::nullopt);
         },
         CleanupResult{1, false},
         {"a.png", "Shared/export.png", "Rendered/r.mp4"},
         {"b.png"}},
        {"clearing everything",
         {a, b},
         [](StoreTestShelf& shelf, const QList<Thought>&) -> std::optional<CleanupResult> {
             // Two thoughts with one capture each give a count of 2, again without the export and
             // the render. The manifest has to survive even this removal.
             return shelf.clearAllCaptures();
         },
         CleanupResult{2, false},
         {"a.png", "b.png", "Shared/export.png", "Rendered/r.mp4"},
         {"Shelf.json"}},
    };
}

}  // namespace

TEST(LinkedCapturesFolder, RemovalsReachTheFolderOnTheOtherDisk) {
    for (const Layout layout : {Layout::capturesIsALink, Layout::parentIsALink}) {
        for (const Removal& removal : removals()) {
            SCOPED_TRACE(std::string(layoutName(layout)) + ": " + removal.what);
            const LinkedCaptures captures(layout);
            // Each run starts with the same four files, so a row that expects b.png to stay is
            // checking a file that really was there.
            for (const char* name : {"a.png", "b.png", "Shared/export.png", "Rendered/r.mp4"})
                captures.write(QLatin1String(name));
            StoreTestShelf shelf(captures.root);
            ASSERT_FALSE(shelf.readOnly());
            shelf.setThoughts(removal.thoughts);
            // Puts the manifest on disk before the removal; the row that clears everything expects
            // to find it afterwards.
            shelf.persist();
            const std::optional<CleanupResult> result = removal.remove(shelf, removal.thoughts);
            // File work may still be under way when the removal returns, so the disk is looked at
            // only after this.
            shelf.waitForWrites();
            EXPECT_EQ(result, removal.expected);
            for (const QString& name : removal.gone) EXPECT_FALSE(captures.onDisk(name)) << name.toStdString();
            for (const QString& name : removal.kept) EXPECT_TRUE(captures.onDisk(name)) << name.toStdString();
            // Still links, and what they lead to is still the folder on the other disk.
            EXPECT_TRUE(QFileInfo(captures.dir.file(layout == Layout::capturesIsALink ? QStringLiteral("Data/Captures")
                                                                                      : QStringLiteral("Data")))
                            .isSymLink());
            EXPECT_TRUE(QFileInfo(captures.dir.file(QStringLiteral("Disk/Captures"))).isDir());
        }
    }
}

TEST(LinkedCapturesFolder, ALinkSwappedInAfterOpeningLeadsNoRemovalElsewhere) {
    enum class Swap {
        // The folder on the other disk moved away and a link to the user's documents put in its place.
        folderForALink,
        // The user's link re-pointed at another folder that also holds a Captures folder.
        linkRepointed,
    };
    for (const Layout layout : {Layout::capturesIsALink, Layout::parentIsALink}) {
        for (const Swap swap : {Swap::folderForALink, Swap::linkRepointed}) {
            SCOPED_TRACE(std::string(layoutName(layout)) +
                         (swap == Swap::folderForALink ? ": folder swapped for a link" : ": link re-pointed"));
            const LinkedCaptures captures(layout);
            captures.write(QStringLiteral("a.png"));
            captures.write(QStringLiteral("b.png"));
            const TempFolder& dir = captures.dir;
            // The same names exist at two levels because the swaps lead to different places. With
            // Disk/Captures linked to Documents, a.png would resolve to Documents/a.png; with the
            // user's link re-pointed, it would resolve to Documents/Captures/a.png. Either way a
            // wrongly followed link would hit a file that exists.
            for (const char* name : {"Documents/a.png", "Documents/b.png", "Documents/Captures/a.png",
                                     "Documents/Captures/b.png", "Documents/Captures/Shared/x.txt"})
                dir.write(QLatin1String(name), "years of work");
            // Has to be opened before the swap, since the case depends on the store having settled
            // on its folder while the path still led to the right place.
            StoreTestShelf shelf(captures.root);
            const Thought a = makeThought(ThoughtBucket::shelf, {QStringLiteral("a.png")});
            const Thought b = makeThought(ThoughtBucket::shared, {QStringLiteral("b.png")});
            shelf.setThoughts({a, b});

            if (swap == Swap::folderForALink) {
                // The real folder lives on as Disk/Moved, and the path the store resolved now
                // passes through a link to Documents. This happens in both layouts, as both
                // resolve to Disk/Captures.
                ASSERT_TRUE(
                    QDir(dir.file(QStringLiteral("Disk"))).rename(QStringLiteral("Captures"), QStringLiteral("Moved")));
                ASSERT_TRUE(
                    QFile::link(dir.file(QStringLiteral("Documents")), dir.file(QStringLiteral("Disk/Captures"))));
            } else if (layout == Layout::capturesIsALink) {
                // Removes the link itself, not the folder it leads to. It has to go first because
                // QFile::link does not replace an existing entry.
                ASSERT_TRUE(QFile::remove(captures.root));
                ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("Documents/Captures")), captures.root));
            } else {
                ASSERT_TRUE(QFile::remove(dir.file(QStringLiteral("Data"))));
                ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("Documents")), dir.file(QStringLiteral("Data"))));
            }
            shelf.deleteThoughts({a.id});
            // Only b is still listed by now, because a was deleted just before. That is why a
            // clear that works counts 1 and not 2.
            const CleanupResult cleared = shelf.clearAllCaptures();
            shelf.waitForWrites();

            // Compares the contents and not just the presence, so a file that was replaced or
            // emptied would be noticed as well.
            for (const char* name : {"Documents/a.png", "Documents/b.png", "Documents/Captures/a.png",
                                     "Documents/Captures/b.png", "Documents/Captures/Shared/x.txt"})
                EXPECT_EQ(dir.read(QLatin1String(name)), QByteArray("years of work")) << name;
            if (swap == Swap::folderForALink) {
                // The folder the store opened is no longer where it was: nothing is deleted, and the
                // clear says so.
                EXPECT_EQ(cleared, (CleanupResult{0, true}));
                EXPECT_TRUE(dir.exists(QStringLiteral("Disk/Moved/b.png")));
            } else {
                // The store still holds the folder it resolved when it opened.
                EXPECT_EQ(cleared, (CleanupResult{1, false}));
                // The re-pointed link did not matter to the store: both captures are gone from the
                // folder it opened, one through each of the two calls.
                EXPECT_FALSE(dir.exists(QStringLiteral("Disk/Captures/a.png")));
                EXPECT_FALSE(dir.exists(QStringLiteral("Disk/Captures/b.png")));
            }
        }
    }
}
