#include "platform/UserDefaults.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace glimmet;

TEST(UserDefaults, KeepsJsonTypesAcrossARestart) {
    TempFolder dir;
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
    EXPECT_FALSE(again.value(QStringLiteral("flag")).toBool(true));
    EXPECT_EQ(again.value(QStringLiteral("name")).toString(), QStringLiteral("sevenDays"));
    EXPECT_TRUE(again.value(QStringLiteral("gone")).isUndefined());
}

TEST(UserDefaults, ADamagedFileReadsAsEmptyAndIsReplacedOnlyByTheNextChange) {
    TempFolder dir;
    dir.write(QStringLiteral("Defaults.json"), "{not json");
    JsonFileUserDefaults defaults(dir.file(QStringLiteral("Defaults.json")));
    EXPECT_TRUE(defaults.value(QStringLiteral("flag")).isUndefined());
    EXPECT_EQ(dir.read(QStringLiteral("Defaults.json")), QByteArray("{not json"));
    defaults.setValue(QStringLiteral("flag"), true);
    EXPECT_TRUE(JsonFileUserDefaults(dir.file(QStringLiteral("Defaults.json"))).value(QStringLiteral("flag")).toBool());
}
