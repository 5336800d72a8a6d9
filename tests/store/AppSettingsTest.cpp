/*
 * Exercises the preferences against two kinds of defaults: an in-memory store for conversion and
 * notification rules, and a JSON file where persistence matters. The boolean preferences share one
 * table of member pointers, so a single loop puts them through the same checks. Retention has its
 * own tests because it is stored as a string. The last test points the autostart folder at a
 * temporary directory and follows one setting through success, refusal and recovery.
 */
#include "store/AppSettings.h"

#include "platform/UserDefaults.h"
#include "platform/XdgAutostartLoginItem.h"

#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

// One boolean preference seen through member pointers: its stored key, getter, setter and change
// signal. The key is a reference, so building the table copies no string during static
// initialization, whatever order the keys are constructed in.
struct Flag {
    const QString& key;
    bool (AppSettings::*read)() const;
    void (AppSettings::*write)(bool);
    void (AppSettings::*changed)();
};

// A flag listed here is covered by the default, conversion and notification tests below without
// further code; those tests expect it to start out on.
const Flag kFlags[] = {
    {AppSettings::kShowCopiedPillKey, &AppSettings::showCopiedPill, &AppSettings::setShowCopiedPill,
     &AppSettings::showCopiedPillChanged},
    {AppSettings::kRefocusPreviousAppKey, &AppSettings::refocusPreviousApp, &AppSettings::setRefocusPreviousApp,
     &AppSettings::refocusPreviousAppChanged},
    {AppSettings::kIncludeAgentDetailsKey, &AppSettings::includeAgentDetails, &AppSettings::setIncludeAgentDetails,
     &AppSettings::includeAgentDetailsChanged},
    {AppSettings::kCopyNoteAsPlainTextKey, &AppSettings::copyNoteAsPlainText, &AppSettings::setCopyNoteAsPlainText,
     &AppSettings::copyNoteAsPlainTextChanged},
    {AppSettings::kAutoPreviewUSBKey, &AppSettings::autoPreviewUSB, &AppSettings::setAutoPreviewUSB,
     &AppSettings::autoPreviewUSBChanged},
};

// A login item nobody will ever ask for; the preference tests never touch it.
XdgAutostartLoginItem& unusedLoginItem() {
    // A function-local static is built on first use and lives until the program ends, so it
    // outlives the settings objects that are given it.
    static XdgAutostartLoginItem item(QStringLiteral("/nonexistent/autostart"), QStringLiteral("/usr/bin/glimmet"));
    return item;
}

}  // namespace

// Reading must not create the file: the defaults written out would otherwise look like choices the
// user had made.
TEST(AppSettings, EmptyDefaultsGiveSevenDaysAndEveryFlagOnAndWriteNothing) {
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("Defaults.json"));
    JsonFileUserDefaults defaults(path);
    AppSettings settings(defaults, unusedLoginItem());
    EXPECT_EQ(settings.retention(), CaptureRetention::sevenDays);
    for (const Flag& flag : kFlags) EXPECT_TRUE((settings.*flag.read)()) << flag.key.toStdString();
    EXPECT_TRUE(settings.loginItemIssue().isEmpty());
    EXPECT_FALSE(QFile::exists(path));
}

// Only an exact raw string selects a period. "Forever" fails on its capital letter, and the number
// 30 is not taken as thirty days; both fall back to seven days.
TEST(AppSettings, ReadsTheStoredRetention) {
    const std::pair<QJsonValue, CaptureRetention> rows[] = {
        {QStringLiteral("forever"), CaptureRetention::forever},
        {QStringLiteral("oneDay"), CaptureRetention::oneDay},
        {QStringLiteral("thirtyDays"), CaptureRetention::thirtyDays},
        {QStringLiteral("Forever"), CaptureRetention::sevenDays},
        {QStringLiteral("fortnight"), CaptureRetention::sevenDays},
        {QJsonValue(30), CaptureRetention::sevenDays},
        {QJsonValue(true), CaptureRetention::sevenDays},
        {QJsonValue(QJsonValue::Null), CaptureRetention::sevenDays},
    };
    for (const auto& [stored, expected] : rows) {
        MemoryUserDefaults defaults;
        defaults.setValue(AppSettings::kRetentionKey, stored);
        EXPECT_EQ(AppSettings(defaults, unusedLoginItem()).retention(), expected)
            << stored.toVariant().toString().toStdString();
    }
}

// The number must equal 0 to turn a flag off, so 0.5, -1 and 2 leave it on. Values of another
// type, among them the string "false" and an array holding false, are not converted and give the
// default, which is on.
TEST(AppSettings, OnlyABooleanOrExactlyZeroOrOneTurnsAFlagOff) {
    const std::pair<QJsonValue, bool> rows[] = {
        {QJsonValue(false), false},
        {QJsonValue(true), true},
        {QJsonValue(0), false},
        {QJsonValue(1), true},
        {QJsonValue(0.0), false},
        {QJsonValue(0.5), true},
        {QJsonValue(-1), true},
        {QJsonValue(2), true},
        {QStringLiteral("false"), true},
        {QStringLiteral("0"), true},
        {QJsonValue(QJsonValue::Null), true},
        {QJsonArray{false}, true},
        {QJsonObject{{QStringLiteral("on"), false}}, true},
    };
    for (const Flag& flag : kFlags) {
        for (const auto& [stored, expected] : rows) {
            MemoryUserDefaults defaults;
            // Stored before the settings are built, the way a value left by an earlier run would
            // be found.
            defaults.setValue(flag.key, stored);
            AppSettings settings(defaults, unusedLoginItem());
            EXPECT_EQ((settings.*flag.read)(), expected)
                << flag.key.toStdString() << " " << stored.toVariant().toString().toStdString();
        }
    }
}

TEST(AppSettings, EveryAssignmentWritesThroughButOnlyChangesNotify) {
    for (const Flag& flag : kFlags) {
        MemoryUserDefaults defaults;
        AppSettings settings(defaults, unusedLoginItem());
        // The signal comes from the table as a member pointer, so each flag's own signal is the
        // one counted.
        QSignalSpy spy(&settings, flag.changed);
        (settings.*flag.write)(true);  // the value it already has
        EXPECT_EQ(spy.count(), 0);
        // The assignment changed nothing visible, yet the key is now present, so an explicit
        // choice is stored even when it equals the default.
        EXPECT_EQ(defaults.value(flag.key), QJsonValue(true)) << flag.key.toStdString();
        (settings.*flag.write)(false);
        EXPECT_EQ(spy.count(), 1);
        EXPECT_FALSE((settings.*flag.read)());
        EXPECT_EQ(defaults.value(flag.key), QJsonValue(false));
    }
}

TEST(AppSettings, RetentionIsWrittenAsItsRawString) {
    MemoryUserDefaults defaults;
    AppSettings settings(defaults, unusedLoginItem());
    QSignalSpy spy(&settings, &AppSettings::retentionChanged);
    // Seven days is already in effect, so this stores the string but sends no signal; the change
    // to thirty days below brings the count to 1.
    settings.setRetention(CaptureRetention::sevenDays);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(defaults.value(AppSettings::kRetentionKey), QJsonValue(QStringLiteral("sevenDays")));
    settings.setRetention(CaptureRetention::thirtyDays);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(defaults.value(AppSettings::kRetentionKey), QJsonValue(QStringLiteral("thirtyDays")));
}

TEST(AppSettings, PreferencesSurviveARestart) {
    TempFolder dir;
    // The test does not create the config folder, so the first write has to.
    const QString path = dir.file(QStringLiteral("config/Defaults.json"));
    {
        // This scope destroys the first settings and store before the second pair opens the same
        // path, so the values below can only have come from the file.
        JsonFileUserDefaults defaults(path);
        AppSettings settings(defaults, unusedLoginItem());
        settings.setRetention(CaptureRetention::forever);
        settings.setShowCopiedPill(false);
        settings.setAutoPreviewUSB(false);
        // True is the default too; this covers a value stored without being a change.
        settings.setIncludeAgentDetails(true);
    }
    JsonFileUserDefaults defaults(path);
    AppSettings settings(defaults, unusedLoginItem());
    EXPECT_EQ(settings.retention(), CaptureRetention::forever);
    EXPECT_FALSE(settings.showCopiedPill());
    EXPECT_FALSE(settings.autoPreviewUSB());
    EXPECT_TRUE(settings.includeAgentDetails());
    // Never assigned above, so the default still applies beside the stored keys.
    EXPECT_TRUE(settings.refocusPreviousApp());
    // The flag comes back as a JSON boolean and not as a number or string.
    EXPECT_TRUE(defaults.value(AppSettings::kShowCopiedPillKey).isBool());
}

TEST(AppSettings, LaunchAtLoginWritesTheAutostartEntryAndReportsARefusal) {
    TempFolder dir;
    // Must be set before the login item is used: its folder argument is left empty below, so the
    // entry goes to the autostart folder under this variable.
    ScopedEnv config("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    XdgAutostartLoginItem loginItem({}, QStringLiteral("/usr/bin/glimmet"));
    MemoryUserDefaults defaults;
    AppSettings settings(defaults, loginItem);
    QSignalSpy spy(&settings, &AppSettings::loginItemIssueChanged);
    const QString entry = QStringLiteral("autostart/dev.kestrow.glimmet.desktop");

    settings.setLaunchAtLogin(true);
    EXPECT_TRUE(dir.exists(entry));
    EXPECT_TRUE(settings.loginItemIssue().isEmpty());
    settings.setLaunchAtLogin(false);
    EXPECT_FALSE(dir.exists(entry));
    // Neither success altered the issue text, which was empty from the start, so nothing was
    // signalled.
    EXPECT_EQ(spy.count(), 0);

    // A file where the autostart folder belongs makes the desktop refuse the entry.
    QDir(dir.path()).rmdir(QStringLiteral("autostart"));
    // With a regular file named autostart, a path below it cannot be created and the system
    // answers ENOTDIR, which works for root as well, unlike a permission change.
    dir.write(QStringLiteral("autostart"), "in the way");
    settings.setLaunchAtLogin(true);
    EXPECT_EQ(settings.loginItemIssue(), QStringLiteral("Couldn’t update Login Item: ") + qt_error_string(ENOTDIR));
    EXPECT_EQ(spy.count(), 1);

    QFile::remove(dir.file(QStringLiteral("autostart")));
    // Once the obstacle is gone, a successful call must also clear the old message; going from
    // text back to empty is the second signal.
    settings.setLaunchAtLogin(true);
    EXPECT_TRUE(settings.loginItemIssue().isEmpty());
    EXPECT_TRUE(dir.exists(entry));
    EXPECT_EQ(spy.count(), 2);
}
