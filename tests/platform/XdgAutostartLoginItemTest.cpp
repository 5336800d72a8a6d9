#include "platform/XdgAutostartLoginItem.h"

#include "support/ScopedEnv.h"
#include "support/TempFolder.h"
#include "support/QtWait.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace glimmet;

TEST(XdgAutostartLoginItem, WritesAndRemovesTheEntryUnderTheConfigHome) {
    TempFolder dir;
    ScopedEnv config("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    XdgAutostartLoginItem item({}, QStringLiteral("/opt/glimmet/bin/glimmet"));
    EXPECT_EQ(item.entryPath(), dir.file(QStringLiteral("autostart/dev.kestrow.glimmet.desktop")));
    EXPECT_FALSE(item.isEnabled());

    ASSERT_TRUE(item.registerApp());
    EXPECT_TRUE(item.isEnabled());
    const QByteArray entry = dir.read(QStringLiteral("autostart/dev.kestrow.glimmet.desktop"));
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(entry.contains("\nType=Application\n"));
    EXPECT_TRUE(entry.contains("\nExec=\"/opt/glimmet/bin/glimmet\"\n"));

    ASSERT_TRUE(item.registerApp());  // again: same entry, no error
    ASSERT_TRUE(item.unregisterApp());
    EXPECT_FALSE(dir.exists(QStringLiteral("autostart/dev.kestrow.glimmet.desktop")));
    EXPECT_FALSE(item.isEnabled());
    EXPECT_TRUE(item.unregisterApp());  // already gone is where the caller wanted it
}

TEST(XdgAutostartLoginItem, ReportsTheReasonWhenTheFolderCannotBeMade) {
    TempFolder dir;
    dir.write(QStringLiteral("autostart"), "not a folder");
    XdgAutostartLoginItem item(dir.file(QStringLiteral("autostart")), QStringLiteral("/usr/bin/glimmet"));
    const auto registered = item.registerApp();
    ASSERT_FALSE(registered);
    EXPECT_EQ(registered.failure().message, qt_error_string(ENOTDIR));
    EXPECT_FALSE(item.isEnabled());
}

TEST(XdgAutostartLoginItem, ReportsAnEntryThatCannotBeRemoved) {
    TempFolder dir;
    XdgAutostartLoginItem item(dir.path(), QStringLiteral("/usr/bin/glimmet"));
    QDir().mkpath(item.entryPath());  // a folder where the entry belongs
    const auto removed = item.unregisterApp();
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.failure().message, qt_error_string(EISDIR));
    EXPECT_FALSE(item.isEnabled());
}

TEST(XdgAutostartLoginItem, RefusesPathsNoExecLineCanCarry) {
    EXPECT_FALSE(XdgAutostartLoginItem::desktopEntry(QStringLiteral("relative/glimmet")));
    EXPECT_FALSE(XdgAutostartLoginItem::desktopEntry(QStringLiteral("/tmp/a\nExec=/bin/evil")));
    EXPECT_FALSE(XdgAutostartLoginItem::desktopEntry({}));
    TempFolder dir;
    XdgAutostartLoginItem item(dir.path(), QStringLiteral("/tmp/a\nb"));
    EXPECT_FALSE(item.registerApp());
    EXPECT_FALSE(item.isEnabled());
}

// GLib's own desktop-entry reader launches the entry, so the quoting is checked by a real parser:
// the started script writes the path it was started by.
TEST(XdgAutostartLoginItem, ADesktopLauncherStartsExactlyTheExecutable) {
    TempFolder dir;
    const QString folder = dir.file(QStringLiteral("odd $HOME `x` \"q\" back\\slash"));
    QDir().mkpath(folder);
    const QString script = folder + QStringLiteral("/glimmet run");
    const QString out = dir.file(QStringLiteral("started-as"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nprintf '%s' \"$0\" > \"$GLIMMET_OUT\"\n");
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    XdgAutostartLoginItem item(dir.file(QStringLiteral("autostart")), script);
    ASSERT_TRUE(item.registerApp());

    QProcess gio;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GLIMMET_OUT"), out);
    gio.setProcessEnvironment(env);
    gio.start(QStringLiteral("gio"), {QStringLiteral("launch"), item.entryPath()});
    ASSERT_TRUE(gio.waitForFinished(10000));
    EXPECT_EQ(gio.exitCode(), 0) << gio.readAllStandardError().toStdString();
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(out).size() > 0; }));
    EXPECT_EQ(QString::fromUtf8(dir.read(QStringLiteral("started-as"))), script);
}
