/*
 * Drives an AppShell over the Studio of a test harness and checks what passes between them: menu
 * titles follow the controller's state, while menu actions, key events and application focus
 * changes act on the Studio. Each test builds the harness first and the shell on its Studio
 * second, so the shell is destroyed before what it refers to. Results are read from the Studio,
 * the harness's phone and shell, or a signal spy.
 */
#include "shell/AppShell.h"

#include "studio/StudioHarness.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QWindow>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

// Separators come out as "-", so comparing one list checks the order and grouping of the items as
// well as their text.
QStringList titles(QMenu* menu) {
    QStringList out;
    for (QAction* action : menu->actions()) out << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return out;
}

// The title has to match exactly, the "…" character included; null means the menu has no such
// item.
QAction* action(QMenu* menu, const QString& title) {
    for (QAction* a : menu->actions()) {
        if (a->text() == title) return a;
    }
    return nullptr;
}

}  // namespace

TEST(AppShell, TheMenuFollowsTheControllerEachTimeItOpens) {
    StudioHarness h;
    AppShell shell(*h.studio);
    EXPECT_TRUE(titles(shell.menu()).contains(QStringLiteral("Shelf")));
    EXPECT_FALSE(titles(shell.menu()).contains(QStringLiteral("Screenshot")));

    h.phone->become(WirelessPhase::starting);
    // Emitted by hand, as Qt does just before a menu appears, so the menu catches up with the
    // phase without being popped up.
    emit shell.menu()->aboutToShow();
    EXPECT_EQ(titles(shell.menu()),
              (QStringList{"Check for Updates…", "-", "Open Glimmet", "Starting capture…", "-", "Quit Glimmet"}));
    EXPECT_FALSE(action(shell.menu(), QStringLiteral("Starting capture…"))->isEnabled());
}

TEST(AppShell, LaunchingBuildsTheIslandAndTheMenuOpensIt) {
    StudioHarness h;
    AppShell shell(*h.studio);
    shell.launch();
    // Before the event loop runs: the loop's own set-up comes after the island is on screen.
    EXPECT_TRUE(h.studio->opened());
    EXPECT_TRUE(h.shell->visible);
    ASSERT_TRUE(waitUntil([&] { return h.studio->opened(); }));
    EXPECT_TRUE(h.shell->visible);
    // Hidden first, so that the visibility check after the trigger proves the menu action itself
    // brings the island back.
    h.studio->hideCompletely(false, false);
    EXPECT_FALSE(h.shell->visible);

    action(shell.menu(), QStringLiteral("Keyboard Shortcuts"))->trigger();
    EXPECT_TRUE(h.shell->visible);
    EXPECT_TRUE(h.studio->shortcuts());
    // The result is ignored: this only gives a refresh time to end before the shell and the
    // harness are destroyed.
    waitUntil([&] { return !h.studio->devBoost().refreshing(); }, 10000);
}

TEST(AppShell, QuitFromTheMenuEndsTheSession) {
    StudioHarness h;
    AppShell shell(*h.studio);
    QSignalSpy terminate(h.studio.get(), &Studio::terminateRequested);
    action(shell.menu(), QStringLiteral("Quit Glimmet"))->trigger();
    EXPECT_EQ(terminate.count(), 1);
    EXPECT_TRUE(h.phone->calls.contains(QStringLiteral("end")));
}

TEST(AppShell, KeysOfTheAppsWindowsReachTheIslandsKeyHandlingOnceOpened) {
    StudioHarness h;
    AppShell shell(*h.studio);
    // A bare widget with no key handling of its own. It must be shown first, since windowHandle()
    // is null until the native window exists.
    QWidget window;
    window.show();
    QWindow* handle = window.windowHandle();
    ASSERT_TRUE(handle);

    QKeyEvent question(QEvent::KeyPress, Qt::Key_Question, Qt::ShiftModifier, QStringLiteral("?"));
    QCoreApplication::sendEvent(handle, &question);
    EXPECT_FALSE(h.studio->shortcuts());  // not opened yet: the key passes on

    h.studio->ensureIslandPanel();
    // sendEvent does not take ownership, so the same event on the stack can be sent twice; only
    // the island's existence differs between the two sends.
    QCoreApplication::sendEvent(handle, &question);
    EXPECT_TRUE(h.studio->shortcuts());
    waitUntil([&] { return !h.studio->devBoost().refreshing(); }, 10000);
}

TEST(AppShell, LosingTheFocusDropsAHeldModifiersPreviewAndRegainingItReclaimsTheKeys) {
    StudioHarness h;
    AppShell shell(*h.studio);
    h.studio->ensureIslandPanel();
    h.studio->updateModifierFlags(kModifierOption);
    // Without a preview in place here, the check for none after the focus loss would prove
    // nothing.
    ASSERT_NE(h.studio->copyModifier(), CopyModifier::none);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(h.studio->copyModifier(), CopyModifier::none);

    // Cleared by hand, and the call count taken beforehand, so that both checks below can only be
    // met by the activation signal.
    h.shell->key = false;
    const int focused = h.shell->focusContentCalls;
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(h.shell->key);
    EXPECT_EQ(h.shell->focusContentCalls, focused + 1);
    waitUntil([&] { return !h.studio->devBoost().refreshing(); }, 10000);
}
