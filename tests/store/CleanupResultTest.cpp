/*
 * Checks removal during a cleanup, where one result object is passed over several paths and
 * remembers whether a removal went wrong. Files, folder trees and links go through the same call.
 */
#include "store/CleanupResult.h"

#include "support/TempFolder.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace glimmet;

TEST(CleanupResult, RemovesFilesAndWholeFolders) {
    TempFolder dir;
    dir.write(QStringLiteral("a.png"), "x");
    dir.write(QStringLiteral("Shared/REV/a.png"), "x");
    dir.write(QStringLiteral("Shared/REV/deeper/note.txt"), "x");
    CleanupResult result;
    result.remove(dir.file(QStringLiteral("a.png")));
    result.remove(dir.file(QStringLiteral("Shared/REV")));
    EXPECT_FALSE(dir.exists(QStringLiteral("a.png")));
    EXPECT_FALSE(dir.exists(QStringLiteral("Shared/REV")));
    // Only the named folder goes; its parent stays even though it is now empty.
    EXPECT_TRUE(dir.exists(QStringLiteral("Shared")));
    // A successful removal leaves the whole result as it was, so the call itself adds nothing to
    // the count.
    EXPECT_EQ(result, CleanupResult{});
}

TEST(CleanupResult, AnItemAlreadyGoneIsNoFailure) {
    TempFolder dir;
    dir.write(QStringLiteral("file"), "x");
    CleanupResult result;
    result.remove(dir.file(QStringLiteral("missing.png")));
    result.remove(dir.file(QStringLiteral("Missing/deeper")));
    // A path below a regular file cannot exist either, so it counts as already gone.
    result.remove(dir.file(QStringLiteral("file/under-a-file")));
    EXPECT_FALSE(result.failed);
}

TEST(CleanupResult, FollowsNoLinks) {
    TempFolder dir;
    dir.write(QStringLiteral("outside/keep.png"), "x");
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("outside")), dir.file(QStringLiteral("Shared"))));
    CleanupResult result;
    // The link itself is removed and the folder it points to keeps its content; descending through
    // it would delete files outside the cleaned folder.
    result.remove(dir.file(QStringLiteral("Shared")));
    EXPECT_FALSE(QFileInfo(dir.file(QStringLiteral("Shared"))).isSymLink());
    EXPECT_TRUE(dir.exists(QStringLiteral("outside/keep.png")));
    EXPECT_FALSE(result.failed);
}

TEST(CleanupResult, AFailedRemovalSetsFailedForGood) {
    TempFolder dir;
    // A name longer than any file system allows fails for a reason other than being missing, even for root.
    CleanupResult result{3, false};
    result.remove(dir.file(QString(300, u'x')));
    // The failure sets the flag and leaves the 3 untouched.
    EXPECT_EQ(result, (CleanupResult{3, true}));
    dir.write(QStringLiteral("b.png"), "x");
    result.remove(dir.file(QStringLiteral("b.png")));
    EXPECT_FALSE(dir.exists(QStringLiteral("b.png")));
    // The later success does not reset the flag, so one check after a series of removals is
    // enough.
    EXPECT_TRUE(result.failed);
}
