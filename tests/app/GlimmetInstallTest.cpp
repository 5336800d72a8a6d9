/*
 * Installs the built app into a temporary prefix once, then tests what landed there. The fixture
 * shares that prefix and the result of the install step among its tests, and a failed install
 * stops each test before its body. External tools go through one helper that folds exit status and
 * output into a single value, so a tool that crashes or hangs shows up as a failed check. The
 * tests validate metadata and icons, launch the app through its desktop entry and identify it by
 * its window, and run it directly under a Wayland-only environment.
 */
#include "support/QtWait.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <csignal>

// The app installed into a temporary prefix as a package would install it, then checked with the desktop's
// own tools and started through its desktop entry on the private X server of tests/support/with-xvfb.sh.

namespace {

// Names the entry, metainfo and icon files below; the window property checks spell the same id out
// literally, so the two must change together.
const QString kId = QStringLiteral("dev.kestrow.glimmet");

struct Ran {
    // Stays -1 unless the program ended normally, so a comparison with 0 or 1 also catches a
    // timeout or a crash.
    int exitCode = -1;
    QString output;
};

// Blocks until the program ends, for at most two minutes. An empty env means the child inherits
// the test's own environment.
Ran run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env = {}) {
    QProcess p;
    if (!env.isEmpty()) p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForFinished(120000)) return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

class GlimmetInstallTest : public ::testing::Test {
protected:
    // The exit code is only stored here and asserted in SetUp, which lets each test report the
    // install output itself.
    static void SetUpTestSuite() {
        prefix = new TempFolder;
        installed = run(QStringLiteral("cmake"), {QStringLiteral("--install"), QStringLiteral(GLIMMET_BINARY_DIR),
                                                  QStringLiteral("--prefix"), prefix->path()});
    }
    static void TearDownTestSuite() {
        delete prefix;
        prefix = nullptr;
    }
    void SetUp() override { ASSERT_EQ(installed.exitCode, 0) << installed.output.toStdString(); }

    static QString at(const QString& relative) { return prefix->file(relative); }

    static inline TempFolder* prefix = nullptr;
    static inline Ran installed;
};

}  // namespace

TEST_F(GlimmetInstallTest, TheDesktopEntryAndTheMetadataPassTheDesktopsValidators) {
    const QString entry = at(QStringLiteral("share/applications/") + kId + QStringLiteral(".desktop"));
    const Ran desktop = run(QStringLiteral("desktop-file-validate"), {entry});
    EXPECT_EQ(desktop.exitCode, 0);
    // The validator can print warnings and still exit with 0, so its output has to be empty as
    // well.
    EXPECT_EQ(desktop.output.trimmed(), QString()) << desktop.output.toStdString();

    const Ran metainfo = run(QStringLiteral("appstreamcli"),
                             {QStringLiteral("validate"), QStringLiteral("--no-net"), QStringLiteral("--explain"),
                              at(QStringLiteral("share/metainfo/") + kId + QStringLiteral(".metainfo.xml"))});
    EXPECT_EQ(metainfo.exitCode, 0) << metainfo.output.toStdString();

    EXPECT_TRUE(QFileInfo(at(QStringLiteral("bin/glimmet"))).isExecutable());
}

TEST_F(GlimmetInstallTest, TheIconThemeHoldsTheScalableIconAndEveryPaintedSize) {
    QFile svg(at(QStringLiteral("share/icons/hicolor/scalable/apps/") + kId + QStringLiteral(".svg")));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&svg);
    int paths = 0;
    QString root;
    // A parse error also makes atEnd() true, so broken XML ends the loop and is told apart by
    // hasError() afterwards.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (root.isEmpty()) root = xml.name().toString();
        if (xml.name() == QLatin1String("path")) ++paths;
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(root, QStringLiteral("svg"));
    EXPECT_EQ(paths, 3);  // the tile, the mark's rays and its body

    for (int side : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        SCOPED_TRACE(side);
        const QImage png(
            at(QStringLiteral("share/icons/hicolor/%1x%1/apps/").arg(side) + kId + QStringLiteral(".png")));
        // A missing or unreadable file gives a null image of size 0 × 0, so this must stop the
        // test before pixels are read.
        ASSERT_EQ(png.size(), QSize(side, side));
        // A transparent corner, the dark tile, and the light mark crossing the middle row.
        EXPECT_EQ(qAlpha(png.pixel(0, 0)), 0);
        // A point on the middle column just above the bottom edge: side 16 gives (8, 14), side 512
        // gives (256, 463).
        const QColor tile = png.pixelColor(side / 2, side * 15 / 16 - 1 - side / 32);
        EXPECT_LT(tile.lightness(), 90);
        int light = 0;
        for (int x = 0; x < side; ++x) light += png.pixelColor(x, side / 2).lightness() > 200;
        EXPECT_GT(light, 0);
    }
}

TEST_F(GlimmetInstallTest, TheDesktopEntryStartsTheInstalledApp) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The prefix comes first in the search path, so a bare command name finds the installed binary
    // before a system one.
    env.insert(QStringLiteral("PATH"), at(QStringLiteral("bin")) + u':' + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("XDG_DATA_DIRS"), at(QStringLiteral("share")) + QStringLiteral(":/usr/share"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("XCTestConfigurationFilePath"));
    const Ran launched = run(
        QStringLiteral("gio"),
        {QStringLiteral("launch"), at(QStringLiteral("share/applications/") + kId + QStringLiteral(".desktop"))}, env);
    ASSERT_EQ(launched.exitCode, 0) << launched.output.toStdString();

    QString window;
    ASSERT_TRUE(waitUntil(
        [&] {
            window = run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                     QStringLiteral("--name"), QStringLiteral("^Glimmet$")})
                         .output.section(u'\n', 0, 0)
                         .trimmed();
            return !window.isEmpty();
        },
        20000))
        << "the island never came up";

    const int pid = run(QStringLiteral("xdotool"), {QStringLiteral("getwindowpid"), window}).output.trimmed().toInt();
    // Text that is no number converts to 0, and kill() with 0 would signal the test's own process
    // group.
    ASSERT_GT(pid, 0);
    // Proves that the window belongs to the installed binary and not to another copy; both sides
    // are made canonical in case the prefix lies behind a symlink.
    const QString executable = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    EXPECT_EQ(QFileInfo(executable).canonicalFilePath(),
              QFileInfo(at(QStringLiteral("bin/glimmet"))).canonicalFilePath());

    // The task switcher matches the window to the entry by its class and finds the icon, which the window
    // gets once its first frame is out.
    QString props;
    EXPECT_TRUE(waitUntil(
        [&] {
            // Each poll replaces the whole dump, and the checks after the wait read the last one.
            props = run(QStringLiteral("xprop"), {QStringLiteral("-id"), window}).output;
            return props.contains(QStringLiteral("_NET_WM_ICON(CARDINAL)"));
        },
        20000))
        << props.toStdString();
    EXPECT_TRUE(props.contains(QStringLiteral("WM_CLASS(STRING) = \"glimmet\", \"Glimmet\""))) << props.toStdString();
    EXPECT_TRUE(props.contains(QStringLiteral("_GTK_APPLICATION_ID(UTF8_STRING) = \"dev.kestrow.glimmet\"")))
        << props.toStdString();
    EXPECT_TRUE(props.contains(QStringLiteral("_KDE_NET_WM_DESKTOP_FILE(UTF8_STRING) = \"dev.kestrow.glimmet\"")))
        << props.toStdString();

    ::kill(pid, SIGTERM);
    // Gone, or a zombie waiting for whoever adopted it.
    EXPECT_TRUE(waitUntil(
        [&] {
            // The state letter follows the name in parentheses, as in "4242 (glimmet) Z 1"; once
            // the process has been reaped the file can't be opened.
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            return !stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z ");
        },
        10000));
}

// A Wayland session without XWayland could give no island and no hot key: the app says so and quits.
TEST_F(GlimmetInstallTest, OnWaylandWithoutXWaylandTheAppSaysWhyAndQuits) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An inherited X display or platform choice would let the app start normally and defeat the
    // test.
    for (const char* name : {"DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-0"));
    const Ran started = run(at(QStringLiteral("bin/glimmet")), {}, env);
    EXPECT_EQ(started.exitCode, 1);
    EXPECT_EQ(started.output.count(u'\n'), 1) << started.output.toStdString();
    EXPECT_TRUE(started.output.contains(QStringLiteral("XWayland"))) << started.output.toStdString();
}
