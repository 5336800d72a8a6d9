/*
 * Reads different kinds of path through readRegularFile with a limit of 64 bytes and compares the
 * status and the bytes returned. Links, folders and pipes are told apart from missing files, and a
 * file without read permission reports its errno.
 */
#include "platform/RegularFile.h"

#include "support/FifoGuard.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace glimmet;
using Status = FileContents::Status;

TEST(RegularFile, ReadsOnlyRegularFilesUpToTheLimit) {
    TempFolder dir;
    // The limit is inclusive: 64 bytes are read, 65 are too many.
    dir.write(QStringLiteral("at-limit"), QByteArray(64, 'a'));
    dir.write(QStringLiteral("over-limit"), QByteArray(65, 'b'));
    dir.write(QStringLiteral("empty"), QByteArray());
    QDir().mkpath(dir.file(QStringLiteral("folder")));
    // The target reads well under its own name, so the link is refused for being a link.
    QFile::link(dir.file(QStringLiteral("at-limit")), dir.file(QStringLiteral("link")));
    FifoGuard fifo(dir.file(QStringLiteral("pipe")));
    ASSERT_TRUE(fifo.made());

    struct Case {
        const char* name;
        Status status;
        QByteArray bytes;
    };
    // An empty file is a success with no bytes, so callers must look at the status rather than at
    // the bytes.
    const Case cases[] = {
        {"at-limit", Status::read, QByteArray(64, 'a')},
        {"empty", Status::read, {}},
        {"over-limit", Status::tooLarge, {}},
        {"absent", Status::missing, {}},
        {"absent/below", Status::missing, {}},
        {"folder", Status::notRegular, {}},
        {"link", Status::notRegular, {}},
        {"pipe", Status::notRegular, {}},
    };
    for (const Case& c : cases) {
        const FileContents read = readRegularFile(dir.file(QLatin1String(c.name)), 64);
        EXPECT_EQ(read.status, c.status) << c.name;
        EXPECT_EQ(read.bytes, c.bytes) << c.name;
    }
    EXPECT_FALSE(fifo.unblocked());
    EXPECT_TRUE(fifo.stillAFifo());
}

TEST(RegularFile, AnUnreadableFileIsAFailureWithItsError) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads without the read bit";
    TempFolder dir;
    dir.write(QStringLiteral("locked"), "secret");
    // With only the write bit left the file exists and is regular, but opening it for reading
    // gives EACCES.
    QFile::setPermissions(dir.file(QStringLiteral("locked")), QFileDevice::WriteOwner);
    const FileContents read = readRegularFile(dir.file(QStringLiteral("locked")), 64);
    EXPECT_EQ(read.status, Status::failed);
    EXPECT_EQ(read.error, EACCES);
}
