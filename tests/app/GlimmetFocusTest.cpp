#include "app/GlimmetProcess.h"

#include <gtest/gtest.h>

// The whole app on a private X server with a window manager (tests/support/with-xvfb-wm.sh), so focus
// moves through _NET_ACTIVE_WINDOW as on a desktop.

namespace {

QString activeWindow() {
    return QString::fromLatin1(GlimmetProcess::output(QStringLiteral("xdotool"), {"getactivewindow"}));
}

// Another program's top-level window, found by its class name.
struct Window {
    Window(const QString& name, int x) {
        process.start(QStringLiteral("xmessage"), {QStringLiteral("-name"), name, QStringLiteral("-geometry"),
                                                   QStringLiteral("+%1+40").arg(x), name});
        if (!process.waitForStarted(5000)) return;
        waitUntil(
            [&] {
                id = QString::fromLatin1(GlimmetProcess::output(QStringLiteral("xdotool"),
                                                                {"search", "--onlyvisible", "--classname", name}))
                         .section(u'\n', 0, 0);
                return !id.isEmpty();
            },
            8000);
    }
    ~Window() {
        process.kill();
        process.waitForFinished(3000);
    }
    QProcess process;
    QString id;
};

bool activate(const QString& window) {
    if (QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window}) != 0)
        return false;
    return waitUntil([&] { return activeWindow() == window; }, 5000);
}

}  // namespace

TEST(GlimmetFocus, HidingTheIslandGivesTheFocusBackToTheWindowInFrontBefore) {
    GlimmetProcess app;
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.waitForIsland(true));
    spinFor(800);
    ASSERT_TRUE(GlimmetProcess::key(QStringLiteral("alt+space")));
    ASSERT_TRUE(app.waitForIsland(false));

    // Two other programs' windows; the editor is in front when the island comes up.
    Window editor(QStringLiteral("editor"), 40);
    Window terminal(QStringLiteral("terminal"), 400);
    ASSERT_FALSE(editor.id.isEmpty());
    ASSERT_FALSE(terminal.id.isEmpty());
    ASSERT_TRUE(activate(terminal.id));
    ASSERT_TRUE(activate(editor.id));

    ASSERT_TRUE(GlimmetProcess::key(QStringLiteral("alt+space")));
    ASSERT_TRUE(app.waitForIsland(true));
    const QString island = app.visibleIslands().value(0);
    EXPECT_TRUE(waitUntil([&] { return activeWindow() == island; }, 5000)) << activeWindow().toStdString();
    spinFor(600);

    // The user clicks into the terminal; the island stays up. Hiding it now goes back to the editor, the
    // window that was in front when the island was shown, not to the one the desktop would pick.
    ASSERT_TRUE(activate(terminal.id));
    ASSERT_TRUE(app.waitForIsland(true));
    ASSERT_TRUE(GlimmetProcess::key(QStringLiteral("alt+space")));
    ASSERT_TRUE(app.waitForIsland(false));
    EXPECT_TRUE(waitUntil([&] { return activeWindow() == editor.id; }, 5000)) << activeWindow().toStdString();
}
