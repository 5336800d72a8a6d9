/*
 * Exercises DesktopFileReveal along its three paths: files shown by a file manager on the session
 * bus, their folder opened when no manager answers, and the captures folder opened when there are
 * no files. A fake manager object records the D-Bus calls and an injected function records the
 * folders opened, so no real desktop program is started. The revealed signal marks the end of each
 * request, and its bool tells whether the files themselves were shown.
 */
#include "shell/DesktopFileReveal.h"

#include "support/QtWait.h"
#include "support/TempFolder.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QUrl>

#include <gtest/gtest.h>

using namespace glimmet;

// Runs inside the private D-Bus session of tests/support/with-xvfb.sh.

namespace {

// A file manager on the session bus, as far as showing items goes.
class FileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // One entry per call, so its size tells one request for two files from two requests.
    QList<QStringList> shown;

public slots:
    // The slot's name and its argument types, a string list and a string, form the D-Bus method
    // signature, so they have to stay as the interface defines them.
    void ShowItems(const QStringList& uris, const QString& startupId) {
        Q_UNUSED(startupId);
        shown.append(uris);
    }
};

class DesktopFileRevealTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so without a bus each test fails
    // here with a clear reason.
    void SetUp() override { ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "needs a session bus"; }

    QString file(const QString& name) {
        const QString path = folder.file(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        return path;
    }

    TempFolder folder;
    QStringList opened;
    // Declared after the list its callback writes to, so it is destroyed first. The callback's
    // parameter hides the fixture's folder member.
    DesktopFileReveal reveal{[this](const QString& folder) {
        opened << folder;
        return true;
    }};
};

}  // namespace

TEST_F(DesktopFileRevealTest, WithoutAFileManagerTheFilesFolderOpens) {
    const QString a = file(QStringLiteral("a.png"));
    QSignalSpy revealed(&reveal, &DesktopFileReveal::revealed);
    // The fallback folder differs from the file's own, which shows that the latter is chosen when
    // there are files.
    reveal.reveal({a}, QStringLiteral("/nowhere"));
    ASSERT_TRUE(waitUntil([&] { return revealed.count() == 1; }, 10000));
    EXPECT_FALSE(revealed.first().first().toBool());
    EXPECT_EQ(opened, QStringList{QFileInfo(a).absolutePath()});
}

TEST_F(DesktopFileRevealTest, AFileManagerOnTheBusSelectsTheFiles) {
    FileManager manager;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object goes up before the name is claimed, so whoever finds the name also finds the
    // object behind it.
    ASSERT_TRUE(
        bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));

    // The space shows that URIs are sent percent-encoded: "a b.png" arrives as "a%20b.png".
    const QString a = file(QStringLiteral("a b.png"));
    const QString b = file(QStringLiteral("c.mp4"));
    QSignalSpy revealed(&reveal, &DesktopFileReveal::revealed);
    reveal.reveal({a, b}, folder.path());
    ASSERT_TRUE(waitUntil([&] { return revealed.count() == 1; }, 10000));
    EXPECT_TRUE(revealed.first().first().toBool());
    ASSERT_EQ(manager.shown.size(), 1);
    EXPECT_EQ(manager.shown.first(),
              (QStringList{QUrl::fromLocalFile(a).toString(QUrl::FullyEncoded), QUrl::fromLocalFile(b).toString()}));
    EXPECT_TRUE(opened.isEmpty());

    // The bus connection outlives this test, so the name is given back; otherwise the test without
    // a file manager could find one, depending on the order of the tests.
    bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
    bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
}

TEST_F(DesktopFileRevealTest, NoFilesOpensTheCapturesFolderCreatingItFirst) {
    const QString captures = folder.file(QStringLiteral("deep/Captures"));
    QSignalSpy revealed(&reveal, &DesktopFileReveal::revealed);
    reveal.reveal({}, captures);
    // Checked without waiting: with no files, the signal comes before reveal() returns.
    EXPECT_EQ(revealed.count(), 1);
    EXPECT_TRUE(QDir(captures).exists());
    EXPECT_EQ(opened, QStringList{captures});
}

#include "DesktopFileRevealTest.moc"
