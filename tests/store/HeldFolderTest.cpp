/*
 * Checks that a HeldFolder keeps working on the folder it opened, whatever later happens to the
 * path, and that its removals stay inside that folder. The tests build real folders and links,
 * remove items either directly or through CleanupResult::remove, and then look at what is left on
 * disk. CleanupResult gathers the outcome of several removals: its failed flag is set by a real
 * failure but not by an item that is already gone. Links get the most attention, because a path
 * through one would lead outside the folder.
 */
#include "store/HeldFolder.h"

#include "store/CleanupResult.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

// A listing that failed and one that is empty both come out as an empty list here. The sort is by
// character code, so capitals come before small letters.
QStringList namesOf(const std::optional<QList<FolderEntry>>& entries) {
    QStringList names;
    for (const FolderEntry& entry : entries.value_or(QList<FolderEntry>{})) names.append(entry.name);
    names.sort();
    return names;
}

}  // namespace

TEST(HeldFolder, RemovesFilesAndWholeFolders) {
    TempFolder dir;
    dir.write(QStringLiteral("a.png"), "x");
    dir.write(QStringLiteral("Shared/REV/a.png"), "x");
    dir.write(QStringLiteral("Shared/REV/deeper/note.txt"), "x");
    const HeldFolder folder(dir.path());
    CleanupResult result;
    result.remove(folder, QStringLiteral("a.png"));
    // A nested path removes that folder with all it holds, including deeper, but leaves its parent
    // Shared in place.
    result.remove(folder, QStringLiteral("Shared/REV"));
    EXPECT_FALSE(dir.exists(QStringLiteral("a.png")));
    EXPECT_FALSE(dir.exists(QStringLiteral("Shared/REV")));
    EXPECT_TRUE(dir.exists(QStringLiteral("Shared")));
    // Equal to a fresh result: successful removals change neither of its fields.
    EXPECT_EQ(result, CleanupResult{});
}

TEST(HeldFolder, AnItemAlreadyGoneIsNoFailure) {
    TempFolder dir;
    dir.write(QStringLiteral("file"), "x");
    const HeldFolder folder(dir.path());
    CleanupResult result;
    result.remove(folder, QStringLiteral("missing.png"));
    result.remove(folder, QStringLiteral("Missing/deeper"));
    // The parent here is a plain file, so nothing can exist below it. That counts as already gone,
    // just like a missing name or a missing parent.
    result.remove(folder, QStringLiteral("file/under-a-file"));
    EXPECT_FALSE(result.failed);
}

TEST(HeldFolder, RemovesALinkButNothingThroughOne) {
    TempFolder dir;
    TempFolder outside;
    outside.write(QStringLiteral("keep.png"), "x");
    outside.write(QStringLiteral("REV/copy.png"), "x");
    ASSERT_TRUE(QFile::link(outside.path(), dir.file(QStringLiteral("Rendered"))));
    ASSERT_TRUE(QFile::link(outside.path(), dir.file(QStringLiteral("Shared"))));
    const HeldFolder folder(dir.path());
    // A link inside the folder is not listed through, even when hidden entries are asked for.
    EXPECT_EQ(folder.list(QStringLiteral("Rendered"), folderScan::Hidden::include), std::nullopt);
    CleanupResult result;
    // Both targets do exist in outside, so only the refusal to pass through a link keeps them. The
    // refusal does not set failed, as the last check shows.
    result.remove(folder, QStringLiteral("Rendered/keep.png"));
    result.remove(folder, QStringLiteral("Shared/REV"));
    EXPECT_TRUE(outside.exists(QStringLiteral("keep.png")));
    EXPECT_TRUE(outside.exists(QStringLiteral("REV/copy.png")));
    // Here the link is the last part of the path, so the link itself is removed and its target
    // keeps its files.
    result.remove(folder, QStringLiteral("Shared"));
    EXPECT_FALSE(QFileInfo(dir.file(QStringLiteral("Shared"))).isSymLink());
    EXPECT_TRUE(outside.exists(QStringLiteral("REV/copy.png")));
    EXPECT_FALSE(result.failed);
}

TEST(HeldFolder, NeverOpensALinkInPlaceOfTheFolder) {
    TempFolder dir;
    dir.write(QStringLiteral("real/a.png"), "x");
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("real")), dir.file(QStringLiteral("link"))));
    // The last part of the path is a link, so the folder does not open, and a removal on it then
    // returns false without touching real/a.png.
    const HeldFolder folder(dir.file(QStringLiteral("link")));
    EXPECT_FALSE(folder.isOpen());
    EXPECT_FALSE(folder.remove(QStringLiteral("a.png")));
    EXPECT_TRUE(dir.exists(QStringLiteral("real/a.png")));
}

TEST(HeldFolder, AFolderSwappedForALinkAfterOpeningRedirectsNothing) {
    TempFolder dir;
    const QString captures = dir.file(QStringLiteral("Captures"));
    dir.write(QStringLiteral("Captures/a.png"), "x");
    dir.write(QStringLiteral("Captures/Rendered/r.mp4"), "x");
    dir.write(QStringLiteral("Documents/a.png"), "thesis");
    dir.write(QStringLiteral("Documents/Rendered/r.mp4"), "talk");
    const HeldFolder folder(captures);
    // Taken before the swap, so that it can be compared with whatever the same path leads to
    // afterwards.
    const auto identity = folder.identity();
    ASSERT_TRUE(folder.isOwnFolder(identity));

    // The held folder moves away and a link to Documents takes over its path. Both places hold
    // a.png and Rendered/r.mp4, so a removal that went by the path would succeed on the wrong
    // files.
    ASSERT_TRUE(QDir(dir.path()).rename(QStringLiteral("Captures"), QStringLiteral("Moved")));
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("Documents")), captures));
    // The listing still shows the moved folder, and the removals below take effect in Moved while
    // Documents keeps its contents.
    EXPECT_EQ(namesOf(folder.list(QString(), folderScan::Hidden::skip)), (QStringList{"Rendered", "a.png"}));
    EXPECT_TRUE(folder.remove(QStringLiteral("a.png")));
    EXPECT_TRUE(folder.remove(QStringLiteral("Rendered/r.mp4")));
    EXPECT_EQ(dir.read(QStringLiteral("Documents/a.png")), QByteArray("thesis"));
    EXPECT_EQ(dir.read(QStringLiteral("Documents/Rendered/r.mp4")), QByteArray("talk"));
    EXPECT_FALSE(dir.exists(QStringLiteral("Moved/a.png")));
    EXPECT_FALSE(dir.exists(QStringLiteral("Moved/Rendered/r.mp4")));
    // Opened again by its path, it is no longer the folder it was.
    EXPECT_FALSE(HeldFolder(captures).isOwnFolder(identity));
}

TEST(HeldFolder, RefusesNamesThatLeaveTheFolder) {
    TempFolder dir;
    dir.write(QStringLiteral("inner/a.png"), "x");
    const HeldFolder folder(dir.file(QStringLiteral("inner")));
    // The form of the name alone is enough for refusal: ../inner/a.png leads back to the very file
    // inside the folder and is still turned down.
    for (const char* name : {"", ".", "..", "../inner/a.png", "x/../a.png"})
        EXPECT_FALSE(folder.remove(QLatin1String(name))) << name;
    EXPECT_TRUE(dir.exists(QStringLiteral("inner/a.png")));
}

TEST(HeldFolder, AFailedRemovalSetsFailedForGood) {
    TempFolder dir;
    const HeldFolder folder(dir.path());
    // A name longer than any file system allows fails for a reason other than being missing, even for root.
    CleanupResult result{3, false};
    result.remove(folder, QString(300, u'x'));
    // Starting from 3 shows that a failure sets the flag and leaves the other field alone.
    EXPECT_EQ(result, (CleanupResult{3, true}));
    dir.write(QStringLiteral("b.png"), "x");
    // This removal succeeds, yet failed stays set, so one check after a series of removals is
    // enough to learn of a failure.
    result.remove(folder, QStringLiteral("b.png"));
    EXPECT_FALSE(dir.exists(QStringLiteral("b.png")));
    EXPECT_TRUE(result.failed);
}
