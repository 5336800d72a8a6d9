/*
 * Runs folderScan::list and folderScan::tallyTree on real folders that each test builds in a
 * TempFolder, then compares the results with what was written there. The listing tests check
 * names, kinds, sizes and dates, how hidden entries and links are treated, and which paths give no
 * listing at all. The tally test checks which files count towards a number of files and a sum of
 * bytes. The last test compares a listing of 1540 entries with QDir's unsorted one.
 */
#include "store/FolderScan.h"

#include "support/FileAge.h"
#include "support/TempFolder.h"

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace glimmet;

namespace {

// The listing comes in the file system's order, which differs between machines, so a test that
// picks entries by index sorts them by name first.
QList<FolderEntry> sorted(QList<FolderEntry> entries) {
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return entries;
}

}  // namespace

TEST(FolderScan, ListsKindsSizesAndDatesWithoutFollowingLinks) {
    TempFolder dir;
    dir.write(QStringLiteral("a.png"), "12345");
    dir.write(QStringLiteral(".hidden"), "x");
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    // The target is a folder, so a listing that followed the link would report a folder here
    // instead of a link.
    QFile::link(QStringLiteral("/etc"), dir.file(QStringLiteral("out")));
    // The quarter second matters: a listing that kept whole seconds would be 0.25 off and miss the
    // 1e-6 tolerance below.
    const Date when = Date::fromUnixSeconds(1700000000.25);
    ASSERT_TRUE(setModified(dir.file(QStringLiteral("a.png")), when));

    const auto visible = folderScan::list(dir.path(), folderScan::Hidden::skip);
    ASSERT_TRUE(visible);
    const QList<FolderEntry> entries = sorted(*visible);
    // a.png, out and sub remain; .hidden is skipped and makes the fourth entry once hidden ones
    // are included.
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].name, QStringLiteral("a.png"));
    EXPECT_EQ(entries[0].kind, FolderEntry::Kind::regular);
    EXPECT_EQ(entries[0].size, 5);
    ASSERT_TRUE(entries[0].modified);
    EXPECT_NEAR(entries[0].modified->unixSeconds(), when.unixSeconds(), 1e-6);
    EXPECT_EQ(entries[1].name, QStringLiteral("out"));
    EXPECT_EQ(entries[1].kind, FolderEntry::Kind::link);
    EXPECT_EQ(entries[2].kind, FolderEntry::Kind::folder);

    EXPECT_EQ(folderScan::list(dir.path(), folderScan::Hidden::include)->size(), 4);
}

TEST(FolderScan, NeverListsThroughALinkUnlessAskedForTheFinalOne) {
    TempFolder dir;
    dir.write(QStringLiteral("real/inside.txt"), "x");
    QFile::link(dir.file(QStringLiteral("real")), dir.file(QStringLiteral("link")));
    // By default a path that is itself a link gives no listing. With FinalLink::follow the same
    // path lists the one file inside real.
    EXPECT_FALSE(folderScan::list(dir.file(QStringLiteral("link")), folderScan::Hidden::include));
    EXPECT_EQ(
        folderScan::list(dir.file(QStringLiteral("link")), folderScan::Hidden::include, folderScan::FinalLink::follow)
            ->size(),
        1);
    // A missing path and a plain file both give no value, which a caller can tell apart from the
    // empty list of an empty folder.
    EXPECT_FALSE(folderScan::list(dir.file(QStringLiteral("missing")), folderScan::Hidden::include));
    EXPECT_FALSE(folderScan::list(dir.file(QStringLiteral("real/inside.txt")), folderScan::Hidden::include));
}

TEST(FolderScan, TalliesFilesBelowAFolderButNotHiddenOnesEmptyOnesOrLinks) {
    TempFolder dir;
    dir.write(QStringLiteral("Shared/A/one.png"), "1234");
    dir.write(QStringLiteral("Shared/A/deeper/two.png"), "12");
    dir.write(QStringLiteral("Shared/.hidden"), "123");
    dir.write(QStringLiteral("Shared/.folder/three.png"), "123");
    dir.write(QStringLiteral("Shared/empty"), "");
    dir.write(QStringLiteral("elsewhere/big"), "1234567890");
    QFile::link(dir.file(QStringLiteral("elsewhere")), dir.file(QStringLiteral("Shared/linked")));
    QFile::link(dir.file(QStringLiteral("elsewhere/big")), dir.file(QStringLiteral("Shared/file-link")));
    // The two files that count are one.png and two.png, 4 + 2 = 6 bytes. The files of 3 bytes are
    // hidden or lie below a hidden folder, and the 10 bytes in elsewhere can be reached only
    // through links. A missing folder tallies as zeros.
    EXPECT_EQ(folderScan::tallyTree(dir.file(QStringLiteral("Shared"))), (FileTally{2, 6}));
    EXPECT_EQ(folderScan::tallyTree(dir.file(QStringLiteral("nothing"))), (FileTally{0, 0}));
}

// A folder this large is examined by several threads at once: the listing keeps the file system's
// order and gives every entry its own kind and size.
TEST(FolderScan, ListsALargeFolderInTheFileSystemsOrderWithEveryEntrysOwnKindAndSize) {
    TempFolder dir;
    // The size follows from the number in the name, so the check below can work it out again: f123
    // holds 123 % 50 = 23 bytes, and f50 is empty.
    for (int i = 0; i < 1500; ++i) dir.write(QStringLiteral("f%1").arg(i), QByteArray(i % 50, 'x'));
    for (int i = 0; i < 20; ++i) QDir(dir.path()).mkdir(QStringLiteral("d%1").arg(i));
    for (int i = 0; i < 20; ++i)
        QFile::link(dir.file(QStringLiteral("f%1").arg(i)), dir.file(QStringLiteral("l%1").arg(i)));

    const auto listed = folderScan::list(dir.path(), folderScan::Hidden::include);
    ASSERT_TRUE(listed);
    // Unsorted keeps QDir from reordering what it reads, and the filters admit hidden entries and
    // links, so both listings cover the same entries. Nothing changes the folder between the two
    // reads.
    const QStringList order =
        QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    ASSERT_EQ(listed->size(), order.size());
    for (qsizetype i = 0; i < listed->size(); ++i) {
        const FolderEntry& entry = listed->at(i);
        ASSERT_EQ(entry.name, order.at(i));
        ASSERT_TRUE(entry.modified) << entry.name.toStdString();
        // The first letter of the name tells which loop made the entry: f for a file, d for a
        // folder, l for a link.
        const QChar kind = entry.name.at(0);
        const auto expected = kind == u'f'   ? FolderEntry::Kind::regular
                              : kind == u'd' ? FolderEntry::Kind::folder
                                             : FolderEntry::Kind::link;
        EXPECT_EQ(entry.kind, expected) << entry.name.toStdString();
        if (kind == u'f') {
            EXPECT_EQ(entry.size, entry.name.mid(1).toInt() % 50) << entry.name.toStdString();
        }
    }
}
