/*
 * Exercises the shell as the rest of the application uses it: built around a root widget, ordered
 * in and out, given layouts and asked who holds the keyboard. The fixture hands over a factory for
 * the root, the bar state to write to and a callback for the visible size, then reads all three
 * back. Ordering in builds the shell if that has not been done. Focus and exposure are reported
 * later by the X server, so those tests wait with a time limit instead of checking at once.
 */
#include "shell/QtIslandShell.h"

#include "platform/BarSpringState.h"
#include "shell/IslandStageView.h"
#include "shell/IslandWindow.h"
#include "shell/QtAlerts.h"

#include "support/QtWait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

#include <optional>

using namespace glimmet;

// Runs on the private X server of tests/support/with-xvfb.sh (1440 × 900).

namespace {

class QtIslandShellTest : public ::testing::Test {
protected:
    QtIslandShellTest()
        : shell(QtIslandShell::Options{[this] {
                                           root = new QWidget;
                                           return root;
                                       },
                                       &bars, QSizeF(356, 386), false, [this](QSizeF size) { visibleSize = size; }}) {}

    void settle() {
        ASSERT_TRUE(waitUntil([&] { return !shell.stage()->springs().animating(); }, 5000));
    }

    // Declared before `shell`, like the two members after it, because the shell holds a pointer or
    // callbacks to them. They are built first and destroyed after it.
    BarSpringState bars;
    QWidget* root = nullptr;
    QSizeF visibleSize;
    QtIslandShell shell;
};

}  // namespace

TEST_F(QtIslandShellTest, BuildsOnceAroundTheRootView) {
    EXPECT_FALSE(shell.isBuilt());
    EXPECT_FALSE(shell.isVisible());
    shell.build();
    QWidget* first = root;
    shell.build();
    EXPECT_TRUE(shell.isBuilt());
    // The factory makes a new widget and overwrites `root` each time it is called, so an unchanged
    // pointer shows that it ran once.
    EXPECT_EQ(root, first);
    EXPECT_EQ(shell.stage()->rootView(), root);
    EXPECT_FALSE(shell.isVisible());
}

TEST_F(QtIslandShellTest, OrdersInAtTheBottomOfTheScreenWithTheKeyboard) {
    shell.orderIn();
    shell.makeKey();
    EXPECT_TRUE(shell.isVisible());
    // The canvas is centred on the screen: (1440 − 1044) / 2 = 198. Its bottom lies 14 below the
    // screen's edge, so a shell 32 above the canvas bottom rests 18 above the edge.
    EXPECT_EQ(shell.window()->geometry(), QRect(198, 14, 1044, 900));
    EXPECT_EQ(visibleSize, QSizeF(1440, 900));
    settle();
    EXPECT_EQ(shell.stage()->currentFrame().shell, QRectF(344, 900 - 32 - 386, 356, 386));
    EXPECT_EQ(bars.header(), 58.0);
    EXPECT_EQ(bars.dock(), 0.0);
    ASSERT_TRUE(waitUntil([&] { return shell.isKey(); }, 3000));
    EXPECT_FALSE(shell.anotherWindowIsKey());
}

TEST_F(QtIslandShellTest, MakingItKeyLeavesAFieldItsFocusUntilTheContentTakesTheKeys) {
    shell.build();
    // The field needs the root, hence the early build(). It is added before the window is shown,
    // since Qt does not show a child added to a visible parent by itself.
    auto* field = new QLineEdit(root);
    shell.orderIn();
    shell.makeKey();
    // A field has focus only in the active window, so the test waits for that first.
    ASSERT_TRUE(waitUntil([&] { return shell.isKey(); }, 3000));
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    // Asking for the keyboard again must not pull the caret out of a field in use; focusContent()
    // is the call that moves focus to the stage.
    shell.makeKey();
    EXPECT_TRUE(field->hasFocus());
    shell.focusContent();
    EXPECT_TRUE(shell.stage()->hasFocus());
}

TEST_F(QtIslandShellTest, FollowsTheWorkspaceLayoutIntoTheBars) {
    shell.orderIn();
    // The entrance has to be over, or animating() would be true below without the new target doing
    // anything.
    settle();
    shell.setTarget(IslandLayout{QSizeF(640, 420), 30, 0, 64, 96}, true);
    EXPECT_TRUE(shell.stage()->springs().animating());
    settle();
    EXPECT_EQ(bars.header(), 64.0);
    EXPECT_EQ(bars.dock(), 96.0);
    EXPECT_EQ(shell.stage()->currentFrame().shell.size(), QSizeF(640, 420));
}

TEST_F(QtIslandShellTest, OrdersOutAfterTheExit) {
    shell.orderIn();
    settle();
    bool finished = false;
    shell.orderOut([&] { finished = true; });
    EXPECT_TRUE(shell.isVisible());
    ASSERT_TRUE(waitUntil([&] { return finished; }, 5000));
    EXPECT_FALSE(shell.isVisible());

    bool again = false;
    // With the shell already out there is no exit to wait for, so the completion runs inside the
    // call.
    shell.orderOut([&] { again = true; });
    EXPECT_TRUE(again);
}

TEST_F(QtIslandShellTest, OrderingInDuringTheExitTurnsItRound) {
    shell.orderIn();
    settle();
    bool finished = false;
    shell.orderOut([&] { finished = true; });
    // Lets the exit get under way, but not to its end, before the shell is ordered in again.
    spinFor(30);
    shell.orderIn();
    settle();
    // The completion of an exit that was turned round must not run, as the shell is still on
    // screen.
    EXPECT_FALSE(finished);
    EXPECT_TRUE(shell.isVisible());
    EXPECT_EQ(shell.stage()->currentFrame().opacity, 1);
}

TEST_F(QtIslandShellTest, ADialogOverTheIslandIsAnAttachedSheet) {
    shell.orderIn();
    settle();
    EXPECT_FALSE(shell.hasAttachedSheet());
    auto* dialog = new QDialog(shell.window());
    dialog->show();
    // The dialog counts as soon as it is shown and, below, stops counting as soon as it is hidden,
    // with no wait for the window system.
    EXPECT_TRUE(shell.hasAttachedSheet());
    dialog->hide();
    EXPECT_FALSE(shell.hasAttachedSheet());
}

TEST_F(QtIslandShellTest, AnotherWindowOfTheAppCanHoldTheKeyboard) {
    shell.orderIn();
    shell.makeKey();
    ASSERT_TRUE(waitUntil([&] { return shell.isKey(); }, 3000));
    // It has no parent, so it is a window of its own and not a sheet of the island.
    QWidget settings;
    settings.setGeometry(100, 100, 300, 200);
    settings.show();
    settings.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return shell.anotherWindowIsKey(); }, 3000));
    EXPECT_FALSE(shell.isKey());
}

TEST_F(QtIslandShellTest, AnApplicationModalAlertCountsAsAnAttachedSheet) {
    shell.orderIn();
    shell.makeKey();
    ASSERT_TRUE(waitUntil([&] { return shell.isKey(); }, 3000));
    QtAlerts alerts;
    // Empty until a button is chosen, so an answer of 0 can be told from no answer.
    std::optional<int> answer;
    alerts.ask({QStringLiteral("Quit?"), {}, {QStringLiteral("Keep"), QStringLiteral("Quit")}},
               [&](int button) { answer = button; });
    ASSERT_TRUE(waitUntil([&] { return alerts.current()->isActiveWindow(); }, 3000));
    // The controller then leaves the keys with the alert.
    EXPECT_TRUE(shell.hasAttachedSheet());
    alerts.current()->buttons().first()->click();
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    // The alert may take a moment to go after its answer has arrived, so this waits as well.
    EXPECT_TRUE(waitUntil([&] { return !shell.hasAttachedSheet(); }, 3000));
}

// Work put after the first frame waits for the window's first expose, not for the order-in call.
TEST_F(QtIslandShellTest, WorkAfterTheFirstFrameRunsOnceTheWindowIsExposed) {
    shell.orderIn();
    // Three outcomes are kept apart: not run yet, run before the window was exposed, and run
    // after.
    std::optional<bool> exposedWhenRun;
    shell.afterFirstFrame([&] { exposedWhenRun = shell.window()->windowHandle()->isExposed(); });
    // Asks whether the work has run at all. The expose arrives through the event loop, which has
    // had no turn since orderIn().
    EXPECT_FALSE(exposedWhenRun);
    ASSERT_TRUE(waitUntil([&] { return exposedWhenRun.has_value(); }, 5000));
    EXPECT_EQ(exposedWhenRun, true);

    // Once the frame is up, later work still runs on the loop's next turn rather than inside the call.
    bool later = false;
    shell.afterFirstFrame([&] { later = true; });
    EXPECT_FALSE(later);
    EXPECT_TRUE(waitUntil([&] { return later; }, 1000));
}
