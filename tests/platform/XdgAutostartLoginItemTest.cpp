/*
 * Checks the desktop entry that starts the app at login: where it is written, what it contains,
 * and how it is removed or moved to another executable. Most tests work on the entry's text in a
 * temporary folder, while one has gio launch it to test the quoting. Failures are provoked by
 * putting a file or folder in the way and are compared with the system's own error text.
 */
#include "platform/XdgAutostartLoginItem.h"

#include "support/ScopedEnv.h"
#include "support/TempFolder.h"
#include "support/QtWait.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace glimmet;

TEST(XdgAutostartLoginItem, WritesAndRemovesTheEntryUnderTheConfigHome) {
    TempFolder dir;
    // The empty first argument below leaves the location to XDG_CONFIG_HOME, where the entry goes
    // into an autostart subfolder. A folder passed explicitly holds the entry directly.
    ScopedEnv config("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    XdgAutostartLoginItem item({}, QStringLiteral("/opt/glimmet/bin/glimmet"));
    EXPECT_EQ(item.entryPath(), dir.file(QStringLiteral("autostart/dev.kestrow.glimmet.desktop")));
    EXPECT_FALSE(item.isEnabled());

    ASSERT_TRUE(item.registerApp());
    EXPECT_TRUE(item.isEnabled());
    const QByteArray entry = dir.read(QStringLiteral("autostart/dev.kestrow.glimmet.desktop"));
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    // The newlines on both sides make this match a whole line, not part of another value.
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
    // A plain file holds the folder's name, so nothing can be created below it and the system
    // answers ENOTDIR.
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
    // Linux answers EISDIR when asked to unlink a folder. The check on isEnabled below shows that
    // something merely existing at the entry's path does not count as enabled.
    const auto removed = item.unregisterApp();
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.failure().message, qt_error_string(EISDIR));
    EXPECT_FALSE(item.isEnabled());
}

TEST(XdgAutostartLoginItem, RefusesPathsNoExecLineCanCarry) {
    EXPECT_FALSE(XdgAutostartLoginItem::desktopEntry(QStringLiteral("relative/glimmet")));
    // A newline would end the Exec value and let the rest of the path be read as another key, so
    // such a path gets no entry at all.
    EXPECT_FALSE(XdgAutostartLoginItem::desktopEntry(QStringLiteral("/tmp/a\nExec=/bin/evil")));
    EXPECT_FALSE(XdgAutostartLoginItem::desktopEntry({}));
    TempFolder dir;
    XdgAutostartLoginItem item(dir.path(), QStringLiteral("/tmp/a\nb"));
    // registerApp passes the refusal on to its caller and leaves no entry behind.
    EXPECT_FALSE(item.registerApp());
    EXPECT_FALSE(item.isEnabled());
}

// GLib's own desktop-entry reader launches the entry, so the quoting is checked by a real parser:
// the started script writes the path it was started by.
TEST(XdgAutostartLoginItem, ADesktopLauncherStartsExactlyTheExecutable) {
    TempFolder dir;
    // Dollar, backtick, quote and backslash must be escaped inside a quoted Exec argument, and the
    // spaces need the quotes themselves.
    const QString folder = dir.file(QStringLiteral("odd $HOME `x` \"q\" back\\slash"));
    QDir().mkpath(folder);
    const QString script = folder + QStringLiteral("/glimmet run");
    const QString out = dir.file(QStringLiteral("started-as"));
    {
        // The inner scope closes the script before it is launched, as Linux refuses to execute a
        // file that is still open for writing.
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // printf '%s' adds no newline, so the output can be compared with the path exactly. The
        // output path travels in the environment and needs no quoting in the script.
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
    // gio may exit before the script has written. The shell creates the output file empty before
    // printf fills it, so the size is awaited, not just the file.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(out).size() > 0; }));
    EXPECT_EQ(QString::fromUtf8(dir.read(QStringLiteral("started-as"))), script);
}

// Switching between the installed app and a build folder's moves the entry with it; nothing else in it changes.
TEST(XdgAutostartLoginItem, AnEntryFollowsTheExecutableThatRuns) {
    TempFolder dir;
    const QString build = QStringLiteral("/home/me/glimmet/build/src/app/glimmet");
    const QString installed = QStringLiteral("/usr/local/bin/glimmet");
    XdgAutostartLoginItem fromBuild(dir.path(), build);
    XdgAutostartLoginItem fromInstall(dir.path(), installed);
    const QString name = QStringLiteral("dev.kestrow.glimmet.desktop");

    // Having no entry means that starting at login is off, and following the executable must not
    // turn it on.
    ASSERT_TRUE(fromInstall.followRunningExecutable());  // no entry: none is made
    EXPECT_FALSE(dir.exists(name));

    ASSERT_TRUE(fromBuild.registerApp());
    dir.write(name, dir.read(name) + "Hidden=true\n");  // as a desktop's startup editor may add
    ASSERT_TRUE(fromInstall.followRunningExecutable());
    QByteArray entry = dir.read(name);
    EXPECT_TRUE(entry.contains("\nExec=\"/usr/local/bin/glimmet\"\n"));
    EXPECT_FALSE(entry.contains(build.toUtf8()));
    EXPECT_TRUE(entry.contains("\nHidden=true\n"));

    // Replacing a file by renaming another over it changes the inode, so this notices a rewrite
    // with identical bytes, which comparing contents would miss.
    const auto inode = [&] {
        struct stat st = {};
        ::stat(QFile::encodeName(dir.file(name)).constData(), &st);
        return st.st_ino;
    };
    const auto before = inode();
    ASSERT_TRUE(fromInstall.followRunningExecutable());  // already right: left alone, not even rewritten
    EXPECT_EQ(inode(), before);
    EXPECT_EQ(dir.read(name), entry);

    // The move works in the other direction too, and the added Hidden line survives a second
    // change.
    ASSERT_TRUE(fromBuild.followRunningExecutable());
    entry = dir.read(name);
    EXPECT_TRUE(entry.contains("\nExec=\"" + build.toUtf8() + "\"\n"));
    EXPECT_TRUE(entry.contains("\nHidden=true\n"));

    dir.write(name, "[Desktop Entry]\nType=Application\n");  // no Exec line at all: written anew
    ASSERT_TRUE(fromInstall.followRunningExecutable());
    // Nothing is merged here: the result equals a fresh entry for the installed path, byte for
    // byte.
    EXPECT_EQ(dir.read(name), *XdgAutostartLoginItem::desktopEntry(installed));
}
