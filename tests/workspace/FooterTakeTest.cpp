#include "workspace/TakeCircleButton.h"

#include "FooterScenes.h"
#include "editing/ClipRecording.h"
#include "kit/GlassActionButton.h"
#include "kit/KitFont.h"
#include "support/SteppedAnimator.h"

#include <QDir>
#include <QPaintEvent>

#include <gtest/gtest.h>

using namespace glimmet;
using namespace glimmet::test;

namespace {

// Counts the paint events of the widgets it watches.
class PaintCounter : public QObject {
public:
    void watch(QWidget* widget) {
        widget->installEventFilter(this);
        counts[widget] = 0;
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++counts[watched];
        return false;
    }
    QHash<QObject*, int> counts;
};

}  // namespace

// A recording with the microphone on (a real recorder hearing the test tone) and the picture frozen.
TEST(FooterTake, MicOnAndFrozen) {
    ASSERT_TRUE(KitFont::ensureLoaded());
    SteppedAnimator animator(true);
    Scene scene([](StudioHarness& h) {
        companionReady(h);
        h.studio->action("r");
        h.phone->startRecordingAt(h.clock->now());
    });
    StudioHarness& h = scene.h;
    ASSERT_EQ(scene.workspace->footerMode(), FooterMode::recording);
    FakeLiveTake* take = h.editing->lastTake;
    ASSERT_TRUE(take);
    ClipRecording mic(h.file(QStringLiteral("take.mp4")));
    take->microphone = &mic;
    mic.startVoice();
    ASSERT_TRUE(waitUntil([&] { return mic.recording(); }, 10000)) << mic.issue().toStdString();
    take->frozen = QImage(1179, 2556, QImage::Format_RGB32);
    take->onStateChange();

    FooterRow& row = scene.row();
    const auto& elements = row.content().elements;
    ASSERT_EQ(elements[2].kind, FooterElement::Kind::micButton);
    EXPECT_TRUE(elements[2].active);
    EXPECT_EQ(row.elementWidgets()[2]->accessibleName(), "Mute microphone");
    EXPECT_EQ(row.elementWidgets()[4]->accessibleName(), "Go Live");
    ASSERT_TRUE(row.micOutline());
    EXPECT_EQ(row.micOutline()->parentWidget(), row.elementWidgets()[2]);
    EXPECT_TRUE(waitUntil([&] { return row.micOutline()->level() > 0.05f; }, 5000)) << "follows the tone";

    scene.workspace->resize(scene.workspace->layout().size.toSize());
    scene.workspace->show();
    QWidget* bar = scene.workspace->bottomBar();
    QImage image(bar->size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(QColor(28, 28, 32));
    bar->render(&image, {}, {}, QWidget::DrawChildren);
    const QString folder = QStringLiteral(GLIMMET_BINARY_DIR "/tests/workspace/render");
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(folder + QStringLiteral("/footer-take-mic-frozen.png")));

    // While the clock runs and the level moves, the other controls are left alone.
    ASSERT_TRUE(row.clockRunning());
    spinFor(300);  // the first paint of the shown island
    PaintCounter paints;
    for (QWidget* widget : row.elementWidgets())
        if (widget) paints.watch(widget);
    h.clock->advance(61);
    spinFor(1300);
    EXPECT_GT(paints.counts[row.elementWidgets().last()], 0) << "Finish";
    EXPECT_EQ(static_cast<GlassActionButton*>(row.elementWidgets().last())->elapsed(), "1:01");
    EXPECT_EQ(paints.counts[row.elementWidgets()[0]], 0) << "Cancel";
    EXPECT_EQ(paints.counts[row.elementWidgets()[4]], 0) << "freeze";

    mic.cancelVoice();
    take->microphone = nullptr;
    scene.workspace->hide();
    EXPECT_FALSE(row.clockRunning()) << "the clock stops while the row is not shown";
}
