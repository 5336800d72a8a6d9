/*
 * Checks what the preview panel shows, first as plain functions and then in the PreviewSurface
 * widget. choosePreviewContent turns the inputs into a kind, an aspect and card texts, and
 * previewBorder turns two flags into a colour and a width. The widget tests set the take, delay,
 * recording and capturing on a surface and read back its layers, border and flash. Animation runs
 * on a SteppedAnimator, so time moves only when a test calls run, and with reduced motion the end
 * state is there at once. The rendering test only writes pictures to a folder and compares none of
 * them.
 */
#include "devices/preview/LivePreview.h"
#include "editing/InkInput.h"
#include "editing/PreviewSurface.h"
#include "kit/GlimmetColor.h"
#include "kit/KitFont.h"
#include "store/Ink.h"
#include "support/FakeSampleBufferRenderer.h"
#include "support/QtWait.h"
#include "support/SteppedAnimator.h"

#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

// The macro has to expand to a string literal, since the two parts are joined at compile time.
const QString kFolder = QStringLiteral(GLIMMET_BINARY_DIR "/tests/editing/render");

QImage filled(QSize size, QColor color) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// The surface on a dark backdrop, as the island shows it.
QImage render(PreviewSurface& surface, QSize size = {420, 520}) {
    surface.resize(size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(28, 28, 32));
    QPainter painter(&image);
    // DrawChildren without the window background leaves the dark fill showing wherever the surface
    // paints nothing. The empty region stands for the whole widget.
    surface.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

void save(const QImage& image, const QString& name) {
    // Saving an image does not create folders, so the path is made first; mkpath also succeeds
    // when it already exists.
    QDir().mkpath(kFolder);
    ASSERT_TRUE(image.save(kFolder + QLatin1Char('/') + name + QStringLiteral(".png")));
}

}  // namespace

// Inputs are listed as frozen picture, frame, stream active, stream size, delay, waiting flag and
// device name. A frozen picture comes first, then a frame, then a stream with a usable size, then
// a card; a stream of zero width counts as one without a size. Among the cards a delay wins over
// the waiting flag, and with neither the card says opening. The locked text names the device of
// the delay, iPad, while the waiting text names the one in the inputs.
TEST(PreviewContent, FirstThatApplies) {
    // The two pictures have opposite shapes, so the aspect alone tells which was chosen: 30 by 60
    // for frozen, 60 by 30 for the frame.
    const QImage frozen = filled({30, 60}, Qt::blue), frame = filled({60, 30}, Qt::green);
    using Kind = PreviewContent::Kind;
    using Card = PreviewContent::Card;
    struct Case {
        const char* name;
        PreviewInputs inputs;
        Kind kind;
        QSize aspect;
        Card card;
        QStringList texts;
    };
    const Case cases[] = {
        {"frozen wins over frame and stream",
         {frozen, frame, true, QSize(10, 20), {}, false, "My iPhone"},
         Kind::picture,
         {30, 60},
         Card::none,
         {}},
        {"frame wins over stream",
         {{}, frame, true, QSize(10, 20), {}, false, "My iPhone"},
         Kind::picture,
         {60, 30},
         Card::none,
         {}},
        {"stream of a known size",
         {{}, {}, true, QSize(1179, 2556), {}, false, "My iPhone"},
         Kind::directStream,
         {1179, 2556},
         Card::none,
         {}},
        {"stream without a size opens",
         {{}, {}, true, std::nullopt, {}, false, "My iPhone"},
         Kind::card,
         {},
         Card::opening,
         {"Opening preview…"}},
        {"stream of zero width waits",
         {{}, {}, true, QSize(0, 20), {}, true, "My iPhone"},
         Kind::card,
         {},
         Card::waiting,
         {"Waiting for your device. Make sure it’s unlocked and sharing its screen."}},
        {"size without a stream",
         {{}, {}, false, QSize(10, 20), {}, false, "My iPhone"},
         Kind::card,
         {},
         Card::opening,
         {"Opening preview…"}},
        {"locked iPad",
         {{}, {}, false, {}, PreviewDelay::locked("iPad"), true, "My iPhone"},
         Kind::card,
         {},
         Card::locked,
         {"Unlock your iPad to continue"}},
        {"delay waiting beats the waiting flag",
         {{}, {}, false, {}, PreviewDelay::waiting(), true, "My iPhone"},
         Kind::card,
         {},
         Card::waitingForDevice,
         {"Waiting for My iPhone", "Make sure it’s unlocked."}},
        {"frame beats a delay",
         {{}, frame, false, {}, PreviewDelay::locked("iPhone"), false, "x"},
         Kind::picture,
         {60, 30},
         Card::none,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PreviewContent content = choosePreviewContent(c.inputs);
        EXPECT_EQ(content.kind, c.kind);
        EXPECT_EQ(content.aspect, c.aspect);
        EXPECT_EQ(content.card, c.card);
        EXPECT_EQ(content.texts, c.texts);
    }
}

// Covers all four states of the two flags: capturing changes nothing while recording is on, and
// the resting border is the thinner one.
TEST(PreviewContent, BorderRedWinsOverAmber) {
    struct Case {
        bool recording, capturing;
        QColor color;
        qreal width;
    };
    const Case cases[] = {
        {true, true, withOpacity(GlimmetColor::red(), 0.85), 1.5},
        {true, false, withOpacity(GlimmetColor::red(), 0.85), 1.5},
        {false, true, withOpacity(GlimmetColor::amber(), 0.75), 1.5},
        {false, false, withOpacity(Qt::white, 0.14), 1},
    };
    for (const Case& c : cases) {
        const PreviewBorder border = previewBorder(c.recording, c.capturing);
        EXPECT_EQ(border.color, c.color) << c.recording << c.capturing;
        EXPECT_EQ(border.width, c.width) << c.recording << c.capturing;
    }
}

// A spring may overshoot; the border never goes past either end.
TEST(PreviewContent, BlendedBordersStayBetweenTheirEnds) {
    // The widths are 1 and 1.5, so half way is 1.25. A t of -0.2 or 1.3 has to give exactly the
    // nearer end.
    const PreviewBorder white = previewBorder(false, false), red = previewBorder(true, false);
    const struct {
        qreal t;
        PreviewBorder border;
    } cases[] = {
        {0, white}, {1, red}, {0.5, {blendColors(white.color, red.color, 0.5), 1.25}}, {-0.2, white}, {1.3, red},
    };
    for (const auto& c : cases) EXPECT_EQ(blendBorders(white, red, c.t), c.border) << c.t;
}

TEST(PreviewSurface, InkLayerOnlyWithATakeAndAPicture) {
    LivePreview preview;
    Ink ink(false);
    // The take has ink but an empty picture, so the picture is all that is lacking for an ink
    // layer.
    PreviewSurface surface(&preview, "My iPhone", std::nullopt, true, PreviewTake{{}, &ink}, false);
    surface.resize(400, 500);
    EXPECT_EQ(surface.inkLayer(), nullptr);  // the card: nothing to draw on

    surface.setTake(PreviewTake{filled({1179, 2556}, Qt::darkCyan), &ink});
    ASSERT_NE(surface.inkLayer(), nullptr);
    EXPECT_TRUE(surface.inkLayer()->narrating());
    EXPECT_FALSE(surface.inkLayer()->playbackActive());
    // The picture keeps its aspect and fits the space.
    const QRectF fitted = surface.contentRect();
    EXPECT_NEAR(fitted.width() / fitted.height(), 1179.0 / 2556.0, 1e-3);
    EXPECT_LE(fitted.height(), 500);
    // Widgets sit on whole pixels, so the layer takes the smallest whole rectangle that holds the
    // fractional picture; a smaller one would leave an edge that takes no ink.
    EXPECT_EQ(surface.inkLayer()->geometry(), fitted.toAlignedRect());

    surface.setTake(std::nullopt);
    EXPECT_EQ(surface.inkLayer(), nullptr);
}

TEST(PreviewSurface, DirectStreamAttachesItsLayerAndShowsTheLatestSample) {
    LivePreview preview;
    VideoSample sample{filled({100, 200}, Qt::magenta), 0, true};
    preview.sampleSink().enqueue(sample);
    // The size is needed: an active stream without one would give the opening card. Sample and
    // stream both come before the surface, so the check below sees what construction alone does.
    preview.markDirectStreamActive(QSize(100, 200));
    PreviewSurface surface(&preview, "iPhone", std::nullopt, false, std::nullopt, false);
    ASSERT_NE(surface.directLayer(), nullptr);
    // Attached at creation: the kept sample shows without waiting for the next.
    EXPECT_EQ(surface.directLayer()->image(), sample.image);

    // Another layer took the sink; the next update points it back at the surface's.
    auto other = std::make_shared<FakeSampleBufferRenderer>();
    preview.sampleSink().attach(other);
    // Capturing has nothing to do with the stream; it only makes the surface update, and that
    // update attaches the layer again.
    surface.setCapturing(true);
    const VideoSample next{filled({100, 200}, Qt::yellow), 1, true};
    preview.sampleSink().enqueue(next);
    // Had the sink still pointed at the other renderer, the magenta sample would still be here.
    EXPECT_EQ(surface.directLayer()->image(), next.image);
}

TEST(PreviewSurface, Renders) {
    ASSERT_TRUE(KitFont::ensureLoaded());
    // Reduced motion makes each state arrive at once, so a render straight after a setter shows
    // the end state and not a step on the way.
    test::SteppedAnimator reduced(true);
    LivePreview preview;
    Ink ink(false);
    PreviewSurface surface(&preview, "My iPhone", std::nullopt, false, std::nullopt, false);
    save(render(surface), "preview-opening");

    surface.setDelay(PreviewDelay::locked("iPad"));
    save(render(surface), "preview-locked");
    surface.setDelay(PreviewDelay::waiting());
    save(render(surface), "preview-waiting-device");

    QImage picture(1179, 2556, QImage::Format_ARGB32_Premultiplied);
    {
        // A new QImage has undefined pixels, and the gradient covers them all. The block ends the
        // painter before the picture is handed on.
        QPainter painter(&picture);
        QLinearGradient gradient(0, 0, 1179, 2556);
        gradient.setColorAt(0, QColor(40, 90, 200));
        gradient.setColorAt(1, QColor(200, 80, 140));
        painter.fillRect(picture.rect(), gradient);
    }
    surface.setDelay(std::nullopt);
    surface.setRecording(true);
    surface.setTake(PreviewTake{picture, &ink});
    save(render(surface), "preview-frozen-recording");
    // Recording and the frozen picture have to go first: red would hide the amber border, and a
    // frozen picture wins over the stream.
    surface.setRecording(false);
    surface.setTake(std::nullopt);
    surface.setCapturing(true);
    preview.sampleSink().enqueue(VideoSample{picture, 0, true});
    preview.markDirectStreamActive(picture.size());
    save(render(surface), "preview-stream-capturing");
}

TEST(PreviewSurface, BorderAndFlashAnimateUnlessMotionIsReduced) {
    LivePreview preview;
    const PreviewBorder white = previewBorder(false, false), amber = previewBorder(false, true),
                        red = previewBorder(true, true);
    {
        test::SteppedAnimator animator(false);
        PreviewSurface surface(&preview, "iPhone", std::nullopt, false, std::nullopt, false);
        surface.setCapturing(true);
        // No step has run yet, so the border is still at its old value: the change starts from
        // there and does not jump.
        EXPECT_EQ(surface.border(), white);
        // Half of the 0.18 s, so the flash lies between its ends. The next 0.1 s brings it to 0.19
        // s, past the end, where it must be exactly 0.14.
        animator.run(0.09);
        EXPECT_GT(surface.flashOpacity(), 0.02);
        EXPECT_LT(surface.flashOpacity(), 0.14);
        animator.run(0.1);
        EXPECT_DOUBLE_EQ(surface.flashOpacity(), 0.14) << "an ease-out of 0.18 s";
        EXPECT_EQ(surface.border(), amber);

        // Recording wins over capturing, by a spring.
        surface.setRecording(true);
        animator.run(0.05);
        EXPECT_NE(surface.border(), red);
        // Amber and red are both 1.5 wide, so only the colour moves; the margin is for rounding in
        // the blend.
        EXPECT_GT(surface.border().width, 1.5 - 1e-9);
        // Long enough for the spring to settle. The comparison after it is exact, so the spring
        // has to land on its target and not merely near it.
        animator.run(1.5);
        EXPECT_EQ(surface.border(), red);
        EXPECT_DOUBLE_EQ(surface.flashOpacity(), 0.14) << "the flash still shows";
    }
    test::SteppedAnimator reduced(true);
    PreviewSurface surface(&preview, "iPhone", std::nullopt, false, std::nullopt, false);
    // No call to run from here on: with reduced motion the border and the flash are at their ends
    // when the setter returns.
    surface.setRecording(true);
    EXPECT_EQ(surface.border(), previewBorder(true, false));
    surface.setRecording(false);
    surface.setCapturing(true);
    EXPECT_EQ(surface.border(), amber);
    EXPECT_DOUBLE_EQ(surface.flashOpacity(), 0.14);
}
