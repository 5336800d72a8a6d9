/*
 * Checks the footer's microphone and freeze buttons during a recording. Both tests bring a fake
 * live take to the recording state, change its microphone or frozen picture directly, call
 * onStateChange(), and then read the result from the row's widgets. The first test covers the
 * settled look, the running clock and which controls repaint; the second steps an animator by hand
 * to compare the change of look with a separate spring. Elements are addressed by position, 2 for
 * the microphone and 4 for freeze.
 */
#include "workspace/TakeCircleButton.h"

#include "FooterScenes.h"
#include "editing/ClipRecording.h"
#include "kit/AnimatedValue.h"
#include "kit/GlassActionButton.h"
#include "kit/GlimmetColor.h"
#include "kit/KitFont.h"
#include "support/KeptPicture.h"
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
    // Starts the widget's count at zero, also when it was watched before.
    void watch(QWidget* widget) {
        widget->installEventFilter(this);
        counts[widget] = 0;
    }
    // Returning false lets the event go on to the widget, so counting does not stop it from
    // painting.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++counts[watched];
        return false;
    }
    // Reading through operator[] inserts a zero for an unknown widget, so a zero says something
    // only for one that was watched.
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
    // The take holds a bare pointer to this local, which is destroyed before the scene, so the
    // pointer is cleared at the end of the test.
    take->microphone = &mic;
    mic.startVoice();
    ASSERT_TRUE(waitUntil([&] { return mic.recording(); }, 10000)) << mic.issue().toStdString();
    take->frozen = QImage(1179, 2556, QImage::Format_RGB32);
    // Assigning the fields above notifies nobody; this call makes the change known.
    take->onStateChange();

    FooterRow& row = scene.row();
    const auto& elements = row.content().elements;
    ASSERT_EQ(elements[2].kind, FooterElement::Kind::micButton);
    EXPECT_TRUE(elements[2].active);
    // The names tell what a click would do next, not the present state: the microphone is on, so
    // "Mute", and the picture is frozen, so "Go Live".
    EXPECT_EQ(row.elementWidgets()[2]->accessibleName(), "Mute microphone");
    EXPECT_EQ(row.elementWidgets()[4]->accessibleName(), "Go Live");
    ASSERT_TRUE(row.micOutline());
    EXPECT_EQ(row.micOutline()->parentWidget(), row.elementWidgets()[2]);
    EXPECT_TRUE(waitUntil([&] { return row.micOutline()->level() > 0.05f; }, 5000)) << "follows the tone";

    scene.workspace->resize(scene.workspace->layout().size.toSize());
    scene.workspace->show();
    QWidget* bar = scene.workspace->bottomBar();
    // Twice the pixels with a device pixel ratio of 2 keeps the bar's own coordinates: a 400 by 60
    // bar would give an 800 by 120 image.
    QImage image(bar->size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(QColor(28, 28, 32));
    // DrawChildren without DrawWindowBackground leaves the bar's window background out, so the
    // dark fill shows behind the controls.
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
    // The recording started at this clock's time, so 61 seconds later the elapsed text is 1:01.
    h.clock->advance(61);
    spinFor(1300);
    EXPECT_GT(paints.counts[row.elementWidgets().last()], 0) << "Finish";
    // The cast is unchecked and relies on the last element being a GlassActionButton.
    EXPECT_EQ(static_cast<GlassActionButton*>(row.elementWidgets().last())->elapsed(), "1:01");
    EXPECT_EQ(paints.counts[row.elementWidgets()[0]], 0) << "Cancel";
    EXPECT_EQ(paints.counts[row.elementWidgets()[4]], 0) << "freeze";

    mic.cancelVoice();
    take->microphone = nullptr;
    scene.workspace->hide();
    EXPECT_FALSE(row.clockRunning()) << "the clock stops while the row is not shown";
}

// The microphone button's look follows the microphone on the island spring, the freeze button's the frozen
// picture on its quicker spring: ink and tint shift from the look before to the new one, a new glyph fading in
// over the old, as an independent spring on the same clock moves. With reduced motion the new look is there at once.
TEST(FooterTake, TheMicrophoneAndFreezeLooksMoveOnTheirSprings) {
    ASSERT_TRUE(KitFont::ensureLoaded());
    // The element index also picks which change the loop makes: 2 starts the microphone, 4 freezes
    // the picture. The ink is the colour expected after it.
    struct Case {
        const char* name;
        int element;
        Animation drives;
        QColor ink;
    };
    const Case cases[] = {
        {"footer-take-mic-turning-on", 2, Animation::island(), GlimmetColor::red()},
        {"footer-take-freezing", 4, FooterRow::kFreezeSpring, GlimmetColor::amber()},
    };
    for (const bool reduce : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (reduce ? ", reduced motion" : ""));
            // Made anew for each case and before the scene; the harness gets the same
            // reduced-motion setting, so the two agree.
            SteppedAnimator animator(reduce);
            Scene scene([reduce](StudioHarness& h) {
                h.motion->reduce = reduce;
                companionReady(h);
                h.studio->action("r");
                h.phone->startRecordingAt(h.clock->now());
            });
            StudioHarness& h = scene.h;
            FakeLiveTake* take = h.editing->lastTake;
            ASSERT_TRUE(take);
            ClipRecording mic(h.file(QStringLiteral("take.mp4")));
            take->microphone = &mic;
            // Attaches the microphone while it is still idle, so both cases start from the white
            // look and the later change is the only one measured.
            take->onStateChange();
            FooterRow& row = scene.row();
            ASSERT_EQ(row.content().elements[4].kind, FooterElement::Kind::freezeButton);
            auto* button = qobject_cast<TakeCircleButton*>(row.elementWidgets()[c.element]);
            ASSERT_TRUE(button);
            ASSERT_EQ(button->ink(), QColor(Qt::white));
            const GlimmetGlyph glyphBefore = button->glyph();

            if (c.element == 2) {
                mic.startVoice();
                ASSERT_TRUE(waitUntil([&] { return mic.recording(); }, 10000)) << mic.issue().toStdString();
                take->onStateChange();
            } else {
                take->frozen = QImage(1179, 2556, QImage::Format_RGB32);
                take->onStateChange();
            }
            ASSERT_EQ(row.elementWidgets()[c.element], button) << "the same button, its look changed";
            // Ink, tint and glyph report the new look at once, even though lookProgress() has yet
            // to leave 0 when motion is on.
            EXPECT_EQ(button->ink(), c.ink);
            EXPECT_TRUE(button->tint());
            if (c.element == 4) {
                EXPECT_NE(button->glyph(), glyphBefore) << "pause gives way to play";
            }
            // Started before the animator takes another step, so the probe and the button share a
            // starting time and can agree to within 1e-9.
            AnimatedValue probe(0, nullptr, animator.animator());
            probe.animateTo(1, c.drives);
            if (reduce) {
                EXPECT_EQ(button->lookProgress(), 1);
            } else {
                EXPECT_EQ(button->lookProgress(), 0);
                // Three frames at 60 a second, 0.05 s, which catches both springs part of the way.
                animator.run(3 / 60.0);
                EXPECT_GT(button->lookProgress(), 0);
                EXPECT_LT(button->lookProgress(), 1);
                EXPECT_NEAR(button->lookProgress(), probe.value(), 1e-9);
                scene.workspace->resize(scene.workspace->layout().size.toSize());
                QWidget* bar = scene.workspace->bottomBar();
                QImage image(bar->size() * 2, QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(2);
                image.fill(QColor(28, 28, 32));
                bar->render(&image, {}, {}, QWidget::DrawChildren);
                keepPicture(image, QStringLiteral("workspace/render"), QLatin1String(c.name));
            }
            // Two seconds are enough for either spring to settle at exactly 1.
            animator.run(2);
            EXPECT_EQ(button->lookProgress(), 1);
            // The microphone dies at the end of this pass, before the scene, so it is stopped and
            // detached first.
            mic.cancelVoice();
            take->microphone = nullptr;
        }
    }
}
