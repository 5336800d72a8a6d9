/*
 * Runs the island window on a real X server and checks what only that can show: the window's state
 * hints, its place on the screen, and which window a click lands on. A full-screen widget lies
 * below and counts the presses that pass the island. The stage's signals carry its input region
 * and shell shape to the window, so each step of the springs can change where clicks are taken.
 * Clicks are made by the external xdotool program and reach the widgets through the event loop, so
 * tests wait for their effect.
 */
#include "shell/IslandStageView.h"
#include "shell/IslandWindow.h"

#include "support/QtWait.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QVBoxLayout>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace glimmet;

// Runs on the private X server of tests/support/with-xvfb.sh.

namespace {

class ClickCounter : public QWidget {
public:
    using QWidget::QWidget;
    int presses = 0;

protected:
    // The base handler is not called, so the press stays accepted and does not travel on to a
    // parent widget.
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

class Content : public ClickCounter {
public:
    Content() {
        auto* layout = new QVBoxLayout(this);
        auto* label = new QLabel(QStringLiteral("Island"));
        label->setStyleSheet(QStringLiteral("color: white; font-size: 28px;"));
        label->setAlignment(Qt::AlignCenter);
        // Presses pass through the label to the Content under it, which does the counting.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(label);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // A plain block of colour that is easy to find in the screenshot.
        p.fillRect(QRect(20, 20, 60, 60), QColor(255, 176, 32));
    }
};

// Takes screen coordinates, not canvas ones. It returns once xdotool has ended, which may be
// before the press has been delivered. A failed assertion leaves only this function, and the
// calling test goes on.
void click(int x, int y) {
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                                {QStringLiteral("mousemove"), QString::number(x), QString::number(y),
                                 QStringLiteral("click"), QStringLiteral("1")}),
              0);
}

// Asks the X server itself for the window's state and turns the atoms into names. The connection
// belongs to Qt and must not be closed here. Without a reply the list is empty, so a failed query
// shows up as a missing state.
QStringList windowState(WId window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11->connection();
    auto intern = [&](const char* name) {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : 0;
        std::free(r);
        return a;
    };
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, xcb_window_t(window), intern("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64), nullptr);
    QStringList names;
    if (reply) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        // The length is in bytes and an atom takes four. The request above asks for 64 such units
        // at most.
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i) {
            xcb_get_atom_name_reply_t* n = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atoms[i]), nullptr);
            // X does not end these names with a null character, so the length has to be passed
            // along.
            if (n) names << QString::fromLatin1(xcb_get_atom_name_name(n), xcb_get_atom_name_name_length(n));
            // Replies from xcb are allocated for the caller, who frees them; a null one does no
            // harm here.
            std::free(n);
        }
        std::free(reply);
    }
    return names;
}

class IslandWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        below.setGeometry(QGuiApplication::primaryScreen()->geometry());
        below.setStyleSheet(QStringLiteral("background: #3b6ea5;"));
        below.show();
        // The widget below has to be up before the island is shown, or it could open on top of it.
        ASSERT_TRUE(waitUntil([&] { return below.isVisible(); }));
        spinFor(100);

        content = new Content;
        stage = new IslandStageView(content, QSizeF(356, 386), 26, false, nullptr, &island);
        stage->setGeometry(0, 0, IslandWindow::kCanvasWidth, 900);
        // Connected before the first target is set, so the regions and shapes that follow from it
        // can reach the window.
        QObject::connect(stage, &IslandStageView::inputRegionChanged, &island, &IslandWindow::setInputRegion);
        QObject::connect(stage, &IslandStageView::shellShapeChanged, &island, &IslandWindow::setShellShape);
        island.setGeometry(198, 14, IslandWindow::kCanvasWidth, 900);
        stage->setTarget(IslandLayout{QSizeF(356, 386), 26, 0, 58, 0}, false);
    }

    void showAndSettle() {
        island.show();
        stage->presentAnimated();
        // A failed wait ends only this helper; the calling test carries on with its own checks.
        ASSERT_TRUE(waitUntil([&] { return !stage->springs().animating(); }, 5000));
        spinFor(200);
    }

    ClickCounter below;
    IslandWindow island;
    Content* content = nullptr;
    IslandStageView* stage = nullptr;
};

}  // namespace

TEST_F(IslandWindowTest, StaysOffTheTaskbarAndAboveOtherWindows) {
    showAndSettle();
    const QStringList state = windowState(island.winId());
    EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR"))) << state.join(u' ').toStdString();
    EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_ABOVE"))) << state.join(u' ').toStdString();
}

TEST_F(IslandWindowTest, TheShellRestsAtTheBottomCentreAfterItsEntrance) {
    showAndSettle();
    // Canvas at (198, 14), 1044 × 900: the shell is centred and rests 32 points above the canvas bottom.
    EXPECT_EQ(stage->currentFrame().shell, QRectF(344, 900 - 32 - 386, 356, 386));
    EXPECT_EQ(stage->currentFrame().opacity, 1);
    // The shell's rectangle, (344, 482) at 356 × 386, grown by 2 on every side: the same margin
    // the springs use for hit testing.
    EXPECT_EQ(island.inputRegion(), QRect(342, 480, 360, 390));
    EXPECT_TRUE(content->isVisible());
    EXPECT_EQ(content->geometry(), QRect(344, 482, 356, 386));

    const QString shot = QStringLiteral(GLIMMET_BINARY_DIR "/tests/shell/island-shell.png");
    EXPECT_EQ(QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), shot}),
              0);
}

TEST_F(IslandWindowTest, ClicksOutsideTheShellReachTheWindowBelow) {
    showAndSettle();
    // Screen coordinates: the shell spans x 542…898, y 496…882.
    click(300, 300);
    ASSERT_TRUE(waitUntil([&] { return below.presses == 1; }, 2000));
    EXPECT_EQ(content->presses, 0);

    click(720, 700);
    ASSERT_TRUE(waitUntil([&] { return content->presses == 1; }, 2000));
    EXPECT_EQ(below.presses, 1);
}

TEST_F(IslandWindowTest, WhileDismissingNothingTakesAClick) {
    showAndSettle();
    bool gone = false;
    stage->dismissAnimated([&] {
        island.hide();
        gone = true;
    });
    // The region is emptied inside dismissAnimated(), before a frame of the fade has run. The
    // click below therefore passes through the middle of a shell that can still be seen.
    EXPECT_TRUE(island.inputRegion().isEmpty());
    click(720, 700);
    ASSERT_TRUE(waitUntil([&] { return gone; }, 5000));
    ASSERT_TRUE(waitUntil([&] { return below.presses == 1; }, 2000));
    EXPECT_EQ(content->presses, 0);
    // Hidden, the shell is back at its full geometry for the next entrance.
    EXPECT_EQ(stage->currentFrame().opacity, 1);
    EXPECT_EQ(stage->currentFrame().shell.size(), QSizeF(356, 386));
}
