/*
 * Writes values through JsonFileUserDefaults and reads them back through new instances on the same
 * path, so that what is checked has been on disk. A file that is damaged, too large or not regular
 * counts as holding no values, and in the damaged file's and the pipe's case the next setValue
 * puts a valid file there. Unlike readRegularFile, a link to a regular file is followed.
 */
#include "platform/UserDefaults.h"

#include "support/FifoGuard.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace glimmet;

TEST(UserDefaults, KeepsJsonTypesAcrossARestart) {
    TempFolder dir;
    // The config folder does not exist yet, so saving has to create it.
    const QString path = dir.file(QStringLiteral("config/Defaults.json"));
    {
        JsonFileUserDefaults defaults(path);
        defaults.setValue(QStringLiteral("flag"), false);
        defaults.setValue(QStringLiteral("name"), QStringLiteral("sevenDays"));
        defaults.setValue(QStringLiteral("gone"), 3);
        defaults.remove(QStringLiteral("gone"));
    }
    JsonFileUserDefaults again(path);
    EXPECT_TRUE(again.value(QStringLiteral("flag")).isBool());
    // toBool returns its argument when the value is not a bool; passing true means that only a
    // stored false can pass.
    EXPECT_FALSE(again.value(QStringLiteral("flag")).toBool(true));
    EXPECT_EQ(again.value(QStringLiteral("name")).toString(), QStringLiteral("sevenDays"));
    EXPECT_TRUE(again.value(QStringLiteral("gone")).isUndefined());
}

TEST(UserDefaults, ADamagedFileReadsAsEmptyAndIsReplacedOnlyByTheNextChange) {
    TempFolder dir;
    dir.write(QStringLiteral("Defaults.json"), "{not json");
    JsonFileUserDefaults defaults(dir.file(QStringLiteral("Defaults.json")));
    EXPECT_TRUE(defaults.value(QStringLiteral("flag")).isUndefined());
    // Loading must not touch the damaged bytes, which may still be of use to the user.
    EXPECT_EQ(dir.read(QStringLiteral("Defaults.json")), QByteArray("{not json"));
    defaults.setValue(QStringLiteral("flag"), true);
    EXPECT_TRUE(JsonFileUserDefaults(dir.file(QStringLiteral("Defaults.json"))).value(QStringLiteral("flag")).toBool());
}

TEST(UserDefaults, OnlyARegularFileIsReadAndAnythingElseStartsWithDefaults) {
    TempFolder dir;
    const QByteArray stored = R"({"flag":false})";
    dir.write(QStringLiteral("regular.json"), stored);
    QFile::link(dir.file(QStringLiteral("regular.json")), dir.file(QStringLiteral("link.json")));
    // The padding alone is as long as the limit, so the text around it takes the file over. It is
    // valid JSON, which leaves size as the only reason not to read it.
    dir.write(QStringLiteral("huge.json"),
              QByteArray("{\"flag\":false,\"pad\":\"") + QByteArray(JsonFileUserDefaults::kLargestFile, 'x') + "\"}");
    QDir().mkpath(dir.file(QStringLiteral("folder.json")));
    FifoGuard fifo(dir.file(QStringLiteral("pipe.json")));
    ASSERT_TRUE(fifo.made());
    QFile::link(dir.file(QStringLiteral("pipe.json")), dir.file(QStringLiteral("link-to-pipe.json")));

    struct Case {
        const char* name;
        bool read;
    };
    const Case cases[] = {
        {"regular.json", true}, {"link.json", true},          {"huge.json", false},   {"folder.json", false},
        {"pipe.json", false},   {"link-to-pipe.json", false}, {"absent.json", false},
    };
    for (const Case& c : cases) {
        JsonFileUserDefaults defaults(dir.file(QLatin1String(c.name)));
        // The stored flag is false, the same as toBool's default, so the type is tested: an unread
        // file gives undefined.
        EXPECT_EQ(defaults.value(QStringLiteral("flag")).isBool(), c.read) << c.name;
    }
    EXPECT_FALSE(fifo.unblocked());

    // The next change puts a whole file in the pipe's place.
    JsonFileUserDefaults defaults(dir.file(QStringLiteral("pipe.json")));
    defaults.setValue(QStringLiteral("flag"), true);
    // Writing into the pipe would have left it a pipe; its absence shows that the path was
    // replaced.
    EXPECT_FALSE(fifo.stillAFifo());
    EXPECT_TRUE(JsonFileUserDefaults(dir.file(QStringLiteral("pipe.json"))).value(QStringLiteral("flag")).toBool());
    EXPECT_FALSE(fifo.unblocked());
}
