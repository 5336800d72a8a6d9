/*
 * Checks that an atomic write swaps in the new contents whole, and that a write into a missing
 * folder fails with a message and does not create the folder.
 */
#include "platform/AtomicFile.h"

#include "support/TempFolder.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace glimmet;

TEST(AtomicFile, ReplacesTheWholeFileAndLeavesNoTemporary) {
    TempFolder dir;
    // Longer than the new text, so overwriting without truncating would leave a tail.
    dir.write(QStringLiteral("f.json"), "old contents that are longer");
    ASSERT_TRUE(writeFileAtomically(dir.file(QStringLiteral("f.json")), "new"));
    EXPECT_EQ(dir.read(QStringLiteral("f.json")), QByteArray("new"));
    // Hidden files are listed too, so a leftover dot-file would show.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("f.json")});
}

TEST(AtomicFile, FailsInAMissingFolderAndWritesNothing) {
    TempFolder dir;
    const auto result = writeFileAtomically(dir.file(QStringLiteral("missing/f.json")), "x");
    EXPECT_FALSE(result);
    EXPECT_FALSE(result.failure().message.isEmpty());
    EXPECT_FALSE(dir.exists(QStringLiteral("missing")));
}
