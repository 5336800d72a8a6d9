/*
 * Checks the stage widget as a whole: what it paints, how its springs run on a frame clock, and
 * when the real content widget is shown or hidden. Stage builds the view around a plain widget and
 * a stepped clock, so time moves only when a test advances it. Its first target lands without
 * animation, which gives each test a resting shell of 356 × 386 to start from.
 */
#include "shell/IslandStageView.h"

#include "kit/SteppedFrameClock.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

class Stage {
public:
    explicit Stage(bool reduceMotion = false)
        : clock(new SteppedFrameClock), content(new QWidget), view(content, QSizeF(356, 386), 26, reduceMotion, clock) {
        view.resize(1044, 904);
        view.setUpdateBars([this](double header, double dock) { bars = {header, dock}; });
        view.setTarget(IslandLayout{QSizeF(356, 386), 26, 0, 58, 0}, false);
    }

    // The stage drawn over a flat background, as a compositor would show it.
    QImage render() {
        QImage window(view.size(), QImage::Format_ARGB32_Premultiplied);
        window.fill(Qt::transparent);
        {
            QPainter painter(&window);
            // Only the children flag is passed, without the one for the window background, so the
            // canvas around the shell stays transparent and the flat colour below shows through.
            view.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        }
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(200, 200, 210));
        QPainter painter(&image);
        painter.drawImage(0, 0, window);
        return image;
    }

    // Clock and content stay declared above `view`: members are built in this order, and the
    // view's constructor takes both.
    SteppedFrameClock* clock;
    QWidget* content;
    IslandStageView view;
    std::pair<double, double> bars{-1, -1};
};

int brightness(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)); }

}  // namespace

TEST(IslandStageView, DrawsATintedShellWithAShadowBelowIt) {
    Stage stage;
    const QImage image = stage.render();
    image.save(QStringLiteral(GLIMMET_BINARY_DIR "/tests/shell/island-stage.png"));
    // Shell: x 344…700, y 486…872.
    const int background = brightness(image, 20, 20);
    EXPECT_LT(brightness(image, 522, 680), background / 2);       // the tint
    EXPECT_LT(brightness(image, 522, 872 + 6), background - 10);  // shadow under the bottom edge
    EXPECT_EQ(brightness(image, 700 + 40, 680), background);      // beyond the shadow
    EXPECT_EQ(brightness(image, 100, 680), background);
}

TEST(IslandStageView, SpringsFollowTheFrameClockAndStopIt) {
    Stage stage;
    stage.view.setTarget(IslandLayout{QSizeF(600, 300), 20, 0, 70, 40}, true);
    EXPECT_TRUE(stage.clock->isRunning());
    stage.clock->run(3);
    EXPECT_FALSE(stage.clock->isRunning());
    // x is (1044 − 600) / 2 = 222 and y is 572. The content's geometry follows the shell to the
    // same place.
    EXPECT_EQ(stage.view.currentFrame().shell, QRectF(222, 904 - 32 - 300, 600, 300));
    EXPECT_EQ(stage.content->geometry(), QRect(222, 572, 600, 300));
    EXPECT_EQ(stage.bars, std::make_pair(70.0, 40.0));
}

TEST(IslandStageView, ContentHidesBehindItsSnapshotDuringAFade) {
    Stage stage;
    // A child widget counts as visible only when its parents are shown, so without this the checks
    // on the content would mean nothing.
    stage.view.show();
    stage.view.presentAnimated();
    stage.clock->advance(1.0 / 60);
    EXPECT_LT(stage.view.currentFrame().opacity, 1);
    EXPECT_FALSE(stage.content->isVisible());
    stage.clock->run(3);
    EXPECT_EQ(stage.view.currentFrame().opacity, 1);
    EXPECT_TRUE(stage.content->isVisible());
}

TEST(IslandStageView, PillCrossFadeHidesTheContentUntilTheShellHasShrunk) {
    Stage stage;
    stage.view.show();
    stage.view.prepareForPill();
    // prepareForPill() hides the content by itself, before a new target is set or a frame has
    // passed.
    EXPECT_FALSE(stage.content->isVisible());
    stage.view.setTarget(IslandLayout{QSizeF(260, 54), 27, 0, 0, 0}, true);
    stage.clock->advance(1.0 / 60);
    ASSERT_TRUE(stage.view.currentFrame().departing);
    stage.clock->run(3);
    // The snapshot has to be gone before the content returns, or both would be seen at once.
    EXPECT_FALSE(stage.view.currentFrame().departing);
    EXPECT_TRUE(stage.content->isVisible());
    EXPECT_EQ(stage.view.currentFrame().shell.size(), QSizeF(260, 54));
}
