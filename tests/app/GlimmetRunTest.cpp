#include "app/GlimmetProcess.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <csignal>

// The whole app on the private X server of tests/support/with-xvfb.sh (1440 × 900, no window manager).

namespace {

// The resting shell: 356 × 386, centred, its bottom edge 18 points above the screen's bottom.
const QRect kShell(542, 496, 356, 386);

class GlimmetRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(app.start());
        ASSERT_TRUE(app.waitForIsland(true)) << "the island never came up";
        spinFor(1200);  // the entrance settles
    }

    GlimmetProcess app;
};

}  // namespace

TEST_F(GlimmetRunTest, StartsWithTheIslandAtTheBottomCentreOfTheScreen) {
    const QImage shot = GlimmetProcess::screenshot(QStringLiteral("island-launched.png"));
    ASSERT_FALSE(shot.isNull());
    const QRect lit = GlimmetProcess::litArea(shot.convertToFormat(QImage::Format_RGB32));
    EXPECT_LE(std::abs(lit.left() - kShell.left()), 1) << lit.left();
    EXPECT_LE(std::abs(lit.right() - kShell.right()), 1) << lit.right();
    EXPECT_LE(std::abs(lit.top() - kShell.top()), 1) << lit.top();
    EXPECT_LE(std::abs(lit.bottom() - kShell.bottom()), 1) << lit.bottom();
    // Inside, the shell's dark tint.
    const QColor inside = shot.pixelColor(kShell.left() + 40, kShell.center().y());
    EXPECT_NEAR(inside.red(), 14, 3);
    EXPECT_NEAR(inside.blue(), 18, 3);
}

TEST_F(GlimmetRunTest, TheHotKeyHidesAndShowsTheIsland) {
    ASSERT_TRUE(GlimmetProcess::key(QStringLiteral("alt+space")));
    ASSERT_TRUE(app.waitForIsland(false)) << "alt+space did not hide the island";
    const QImage hidden = GlimmetProcess::screenshot(QStringLiteral("island-hidden.png"));
    EXPECT_TRUE(GlimmetProcess::litArea(hidden.convertToFormat(QImage::Format_RGB32)).isEmpty());

    ASSERT_TRUE(GlimmetProcess::key(QStringLiteral("alt+space")));
    ASSERT_TRUE(app.waitForIsland(true)) << "alt+space did not bring the island back";
    // The entrance springs settle in about a second; on a busy machine later, so wait for the shell
    // to reach its place instead of sleeping a fixed time.
    QRect lit;
    waitUntil(
        [&] {
            const QImage shown = GlimmetProcess::screenshot(QStringLiteral("island-shown-again.png"));
            lit = GlimmetProcess::litArea(shown.convertToFormat(QImage::Format_RGB32));
            return std::abs(lit.center().x() - kShell.center().x()) <= 1 &&
                   std::abs(lit.bottom() - kShell.bottom()) <= 1;
        },
        10000);
    EXPECT_LE(std::abs(lit.center().x() - kShell.center().x()), 1);
    EXPECT_LE(std::abs(lit.bottom() - kShell.bottom()), 1);
}

TEST_F(GlimmetRunTest, TheWorkspaceSizesTheIslandForItsStage) {
    // The Shelf gallery on a 900-point screen: 492 wide, 448 high, on the same resting line.
    const QRect shelf(474, 434, 492, 448);
    ASSERT_TRUE(GlimmetProcess::key(QStringLiteral("1")));
    QRect lit;
    waitUntil(
        [&] {
            const QImage shot = GlimmetProcess::screenshot(QStringLiteral("island-shelf.png"));
            lit = GlimmetProcess::litArea(shot.convertToFormat(QImage::Format_RGB32));
            // Until the springs rest.
            return std::abs(lit.left() - shelf.left()) <= 1 && std::abs(lit.right() - shelf.right()) <= 1 &&
                   std::abs(lit.top() - shelf.top()) <= 1 && std::abs(lit.bottom() - shelf.bottom()) <= 1;
        },
        10000);
    EXPECT_LE(std::abs(lit.left() - shelf.left()), 1) << lit.left();
    EXPECT_LE(std::abs(lit.right() - shelf.right()), 1) << lit.right();
    EXPECT_LE(std::abs(lit.top() - shelf.top()), 1) << lit.top();
    EXPECT_LE(std::abs(lit.bottom() - shelf.bottom()), 1) << lit.bottom();
}

TEST_F(GlimmetRunTest, SigtermTakesTheOrdinaryWayOut) {
    ::kill(pid_t(app.process.processId()), SIGTERM);
    ASSERT_TRUE(app.process.waitForFinished(10000));
    EXPECT_EQ(app.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.process.exitCode(), 0);
    // The registered shortcut was saved on the way up and the defaults file is whole.
    QFile defaults(app.configFolder() + QStringLiteral("/Defaults.json"));
    ASSERT_TRUE(defaults.open(QIODevice::ReadOnly));
    const QJsonObject stored = QJsonDocument::fromJson(defaults.readAll()).object();
    EXPECT_EQ(stored.value(QStringLiteral("OpenShortcut")).toObject().value(QStringLiteral("label")).toString(),
              QStringLiteral("⌥Space"));
}
