/*
 * Delivers an encoded PNG through the fake phone link to an island that is showing live and
 * follows it to real screen pixels. It first checks that the stage turns to the editor, then waits
 * for the still and for the layout to settle, since geometry and pixels mean little before that.
 * The picture's rectangle then supplies the points that are sampled in a grab of the window.
 */
#include "IslandWorkspace.h"
#include "workspace/CaptureStage.h"
#include "workspace/FramedPicture.h"
#include "workspace/MediaCanvas.h"
#include "workspace/Workspace.h"

#include "editing/PanelFrame.h"
#include "kit/KitFont.h"
#include "shell/X11StudioHarness.h"

#include <QBuffer>
#include <QDir>
#include <QScreen>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

class ArrivingCapture : public ::testing::Test, protected X11StudioHarness {};

// Allows each channel to be off by at most 11, so a red of 220 matches 209 to 231 and slight
// rendering differences pass.
bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12 &&
           std::abs(a.blue() - b.blue()) < 12;
}

}  // namespace

// A screenshot from the companion comes in while the island shows the live picture; the island opens it
// fitted at its aspect between 16-point margins, with rounded corners, as it lies on the real display.
TEST_F(ArrivingCapture, OpensFramedOnTheIsland) {
    ASSERT_TRUE(KitFont::ensureLoaded());
    QPointer<Workspace> workspace;
    showIslandWithCompanion(*this, workspace);
    auto& phone = dynamic_cast<FakeWirelessLink&>(studio->phone());
    ASSERT_TRUE(shell->isVisible());
    ASSERT_TRUE(workspace);
    ASSERT_EQ(workspace->stageMode(), StageMode::live);

    const QColor shotColour(220, 70, 40);
    QImage shot(590, 1278, QImage::Format_RGB32);
    shot.fill(shotColour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(shot.save(&buffer, "PNG"));
    phone.deliver(QStringLiteral("Screenshot 1.png"), png);

    ASSERT_EQ(workspace->stageMode(), StageMode::editor);
    auto* stage = qobject_cast<CaptureStage*>(workspace->stage());
    ASSERT_TRUE(stage);
    ASSERT_TRUE(waitUntil([&] { return stage->canvas() && stage->canvas()->shownCase() == MediaCanvasCase::still; }));
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    spinFor(200);

    FramedPicture* frame = stage->canvas()->picture();
    const QRectF picture = frame->pictureRect();
    EXPECT_NEAR(picture.width() / picture.height(), 590.0 / 1278.0, 0.005);
    // The room loses 16 points on the left and right and the shadow's drop at the bottom. A fitted
    // picture must fill its width or its height, to within half a point.
    const QRectF room = QRectF(frame->rect()).adjusted(16, 0, -16, -PanelFrame::kShadowY);
    EXPECT_TRUE(std::abs(picture.width() - room.width()) < 0.5 || std::abs(picture.height() - room.height()) < 0.5)
        << "fitted to the room on one side";

    QWidget* window = shell->window();
    const QImage grab = window->screen()->grabWindow(window->winId()).toImage();
    QDir().mkpath(QStringLiteral(GLIMMET_BINARY_DIR "/tests/workspace/render"));
    grab.save(QStringLiteral(GLIMMET_BINARY_DIR "/tests/workspace/render/arriving-capture.png"));
    const qreal ratio = grab.devicePixelRatio();
    const auto at = [&](QPointF local) {
        // Maps picture coordinates to the window, then to the grab's device pixels: at ratio 2,
        // window point (100, 50) is read at pixel (200, 100).
        const QPointF p = QPointF(frame->mapTo(window, local.toPoint())) * ratio;
        return grab.pixelColor(p.toPoint());
    };
    EXPECT_TRUE(near(at(picture.center()), shotColour));
    EXPECT_TRUE(near(at(QPointF(picture.left() + 4, picture.center().y())), shotColour));
    EXPECT_FALSE(near(at(QPointF(picture.left() - 3, picture.center().y())), shotColour)) << "nothing spills over";
    EXPECT_FALSE(near(at(picture.topLeft() + QPointF(2, 2)), shotColour)) << "the corners are rounded";
    EXPECT_TRUE(near(at(picture.topLeft() + QPointF(18, 18)), shotColour));
}
