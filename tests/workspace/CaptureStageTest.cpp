/*
 * Checks which view a capture gets on the stage, what lies over it, and how the note row and the
 * mark menu follow the studio's state. The first two tests feed plain inputs to the decision
 * functions; the others, apart from the border test, open captures or a live picture in a harness
 * studio and read the widgets of a real workspace. Decoding and clip loading finish later, so a
 * test waits with waitUntil before it checks their outcome. A step can replace the stage or the
 * canvas, so the pointer is fetched again from the workspace after it.
 */
#include "workspace/CaptureStage.h"
#include "workspace/FramedPicture.h"
#include "workspace/MediaCanvas.h"
#include "workspace/NoteChip.h"
#include "workspace/Workspace.h"
#include "workspace/WorkspacePicture.h"

#include "editing/ClipEditor.h"
#include "editing/ClipReview.h"
#include "editing/InkInput.h"
#include "editing/NarrationMarkControls.h"
#include "editing/PreviewSurface.h"
#include "workspace/LiveStage.h"
#include "editing/RecordingTimeline.h"
#include "media/WavWriter.h"
#include "kit/GlimmetColor.h"
#include "kit/KitFont.h"
#include "store/Ink.h"
#include "studio/StudioHarness.h"
#include "support/MarkPixels.h"
#include "support/SteppedAnimator.h"
#include "support/StillMark.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

// The macro has to be a string literal, because it is joined to the rest of the path at compile
// time. The pictures saved here are for looking at: the tests check the image in memory and never
// read a file back from this folder.
const QString kRenders = QStringLiteral(GLIMMET_BINARY_DIR "/tests/workspace/render");

// Makes the folder first, since QImage::save does not create missing directories. The tests
// multiply widget positions by two to find a pixel in the returned image.
QImage renderWidget(QWidget& widget) {
    QDir().mkpath(kRenders);
    return test::renderOnTint(widget);
}

// Null when the workspace's stage is of another type, so callers assert on it before use.
CaptureStage* stageOf(Workspace& workspace) { return qobject_cast<CaptureStage*>(workspace.stage()); }

// Hands the path back so that a file can be written and named in one expression. The folder has to
// exist already, as QFile does not create it. The bytes are on disk when the function returns,
// because the file closes with its scope.
QString writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// Positions are in the target's own coordinates. sendEvent delivers at once, without the event
// loop, so the effects of the stroke can be checked as soon as this returns.
void drag(QWidget* target, QPointF from, QPointF to) {
    const auto send = [target](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    // Dividing by 8.0 keeps the fraction; with whole numbers every step but the last would stay at
    // the start. From (20, 40) to (120, 200) the first move lands on (32.5, 60) and the eighth on
    // the end point.
    for (int i = 1; i <= 8; ++i) send(QEvent::MouseMove, from + (to - from) * (i / 8.0), Qt::LeftButton);
    // The held buttons are those after the event, so a release passes none.
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

}  // namespace

// A picture gives the still unless the editor failed. Without a picture, an editor gives the
// review, a known size alone gives loading, and nothing at all gives unavailable.
TEST(CaptureStage, CanvasFirstCaseWins) {
    using C = MediaCanvasCase;
    struct Case {
        MediaCanvasInputs in;
        C expected;
    };
    // The flags stand in the order streamed below: picture, editor, failed editor, picture size.
    // The second and third rows differ only in the failure, which alone turns a narrated still
    // into a review.
    const Case cases[] = {
        {{true, false, false, true}, C::still},
        {{true, true, false, true}, C::still},     // a narrated still draws its picture itself
        {{true, true, true, true}, C::review},     // its clip failed: the review tells why
        {{false, true, false, false}, C::review},  // a recording
        {{false, false, false, false}, C::unavailable},
        {{false, false, false, true}, C::loading},
    };
    // All rows share one expectation, so the streamed flags are what tells which row failed.
    for (const Case& c : cases) {
        EXPECT_EQ(captureStage::canvasCase(c.in), c.expected)
            << c.in.hasPicture << c.in.hasEditor << c.in.editorFailed << c.in.hasPictureSize;
    }
}

// Covers the decisions about ink, note chip, mark controls and menu as plain functions, with no
// widget involved.
TEST(CaptureStage, WhatLiesOverTheCapture) {
    struct InkCase {
        StillInkInputs in;
        StillInkLayer expected;
    };
    // The flags are editor, marks switched on, original shown. Each switch counts on one side
    // only: {false, true, true} gives no ink because the original is shown, while {true, true,
    // true} still gives the editor's ink.
    const InkCase inks[] = {
        {{false, true, false}, StillInkLayer::still},
        {{false, false, false}, StillInkLayer::still},  // a plain still ignores the editor's switch
        {{false, true, true}, StillInkLayer::none},     // the original without marks
        {{true, true, true}, StillInkLayer::editor},    // a narrated still ignores the original switch
        {{true, false, false}, StillInkLayer::none},
    };
    for (const InkCase& c : inks)
        EXPECT_EQ(captureStage::stillInkLayer(c.in), c.expected)
            << c.in.hasEditor << c.in.showMarks << c.in.showingOriginal;

    struct ChipCase {
        NoteChipInputs in;
        bool shown;
    };
    // The first row is the one that shows the chip in the plain case. The last three rows each
    // flip one of its flags with a note still present, so each flag is seen to hide the chip by
    // itself.
    const ChipCase chips[] = {
        {{true, false, false, QStringLiteral("Login is broken")}, true},
        {{true, false, false, QStringLiteral(" ")}, true},  // only an empty note counts as none
        {{true, false, false, QString()}, false},
        {{true, false, false, std::nullopt}, false},
        {{false, false, false, QStringLiteral("x")}, false},
        {{true, true, false, QStringLiteral("x")}, false},
        {{true, false, true, QStringLiteral("x")}, false},
    };
    for (const ChipCase& c : chips)
        EXPECT_EQ(captureStage::noteChipShown(c.in), c.shown)
            << c.in.editor << c.in.narrating << c.in.writing
            << c.in.note.value_or(QStringLiteral("<none>")).toStdString();

    // The controls need both the flag and a picture size; either one alone leaves them out.
    EXPECT_FALSE(captureStage::markControlsShown(true, std::nullopt));
    EXPECT_FALSE(captureStage::markControlsShown(false, QSizeF(100, 200)));
    EXPECT_TRUE(captureStage::markControlsShown(true, QSizeF(100, 200)));

    // Without a take there is no menu, whatever the other two flags say. During a take both items
    // are listed, and one that cannot act is disabled rather than left out.
    EXPECT_TRUE(captureStage::takeMarkMenu(false, true, true).isEmpty());
    const QList<TakeMarkMenuItem> expected{{QStringLiteral("Undo Last Mark"), QStringLiteral("z"), false},
                                           {QStringLiteral("Clear Marks"), QStringLiteral("x"), true}};
    EXPECT_EQ(captureStage::takeMarkMenu(true, false, true), expected);
}

TEST(CaptureStage, StillOpensOverItsPlaceholderWithItsMarks) {
    ASSERT_TRUE(KitFont::ensureLoaded());
    StudioHarness h;
    h.motion->reduce = true;
    const QString file = h.png(QStringLiteral("marked.png"), {300, 600});
    ClipTimeline timeline;
    // Points are fractions of the picture, not pixels. The middle one, (0.5, 0.5), puts the mark
    // over the centre, where the rendered image is probed further down.
    timeline.marks = {stillMark({{0.2, 0.5}, {0.5, 0.5}, {0.8, 0.5}})};
    ASSERT_TRUE(timeline.save(file).ok());
    const QUuid id = h.shelf().add(file, std::nullopt, ThoughtBucket::draft);
    Workspace workspace(*h.studio);
    workspace.resize(400, 600);
    workspace.show();
    h.studio->open(id, true, 0);

    CaptureStage* stage = stageOf(workspace);
    ASSERT_TRUE(stage);
    MediaCanvas* canvas = stage->canvas();
    ASSERT_TRUE(canvas);
    // The size comes from the header before the picture decodes.
    ASSERT_EQ(canvas->shownCase(), MediaCanvasCase::loading);
    ASSERT_TRUE(canvas->picture());
    EXPECT_TRUE(canvas->picture()->isPlaceholder());
    const QRectF frame = canvas->picture()->pictureRect();
    // The picture is 300 by 600, so the placeholder already has the ratio 0.5 that the decoded
    // still will need. The tolerance leaves room for rounding.
    EXPECT_NEAR(frame.width() / frame.height(), 0.5, 0.01);
    EXPECT_TRUE(renderWidget(*canvas).save(kRenders + "/canvas-loading.png"));

    ASSERT_TRUE(waitUntil([&] { return canvas->shownCase() == MediaCanvasCase::still; }));
    EXPECT_EQ(stage->canvas(), canvas) << "the same file keeps its canvas";
    ASSERT_TRUE(canvas->inkLayer());
    EXPECT_EQ(canvas->inkLayer()->ink(), h.studio->stillInk());
    // The picture's rectangle may have fractional edges but a widget's cannot, so the layer takes
    // the smallest whole rectangle that contains it.
    EXPECT_EQ(canvas->inkLayer()->geometry(), canvas->picture()->pictureRect().toAlignedRect());
    const QImage image = renderWidget(*canvas);
    EXPECT_TRUE(image.save(kRenders + "/canvas-marked.png"));
    const QRectF picture = canvas->picture()->pictureRect();
    // The image has two pixels to each widget unit: a centre at (200, 300) is read at pixel (400,
    // 600).
    const QPoint middle = (picture.center() * 2).toPoint();
    EXPECT_EQ(markPaintAt(image, middle.x(), middle.y()), MarkPaint::core);

    h.studio->setShowingOriginal(true);
    EXPECT_FALSE(canvas->inkLayer()) << "the original shows without marks";
    h.studio->setShowingOriginal(false);
    // Asked for again because the canvas gave up its layer while the original was shown.
    ASSERT_TRUE(canvas->inkLayer());

    // A stroke on the plain still is a mark of the still's ink.
    drag(canvas->inkLayer(), QPointF(20, 40), QPointF(120, 200));
    // One mark came from the sidecar and the drag added the second.
    EXPECT_EQ(h.studio->still().marks().size(), 2);
    // Reads the file itself, with no wait in between, so a mark held only in memory would not
    // pass.
    const Result<ClipTimeline> saved = ClipTimeline::load(file);
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved->marks.size(), 2) << "the stroke is written to the sidecar at once";
}

// One thought holds two files that cannot be decoded. The image ends as unavailable, while the
// movie has an editor and so gets the review, which then reports the failure.
TEST(CaptureStage, CapturesWithoutAStillPicture) {
    ASSERT_TRUE(KitFont::ensureLoaded());
    StudioHarness h;
    h.motion->reduce = true;
    QDir().mkpath(h.captures);
    const QString broken = writeBytes(h.file(QStringLiteral("broken.png")), "not a picture");
    const QString movie = writeBytes(h.file(QStringLiteral("clip.mp4")), "not a movie");
    const QUuid id = h.shelf().add(broken, std::nullopt, ThoughtBucket::draft);
    // Passing the first capture's id puts the movie into the same thought, where it becomes
    // capture 1.
    h.shelf().add(movie, id, ThoughtBucket::draft);
    Workspace workspace(*h.studio);
    workspace.resize(400, 600);
    workspace.show();

    h.studio->open(id, false, 0);
    MediaCanvas* canvas = stageOf(workspace)->canvas();
    ASSERT_TRUE(canvas);
    // No wait is needed: these bytes yield neither a picture nor a size, so the canvas has nothing
    // to load towards.
    EXPECT_EQ(canvas->shownCase(), MediaCanvasCase::unavailable);
    EXPECT_EQ(canvas->content()->accessibleName(), QStringLiteral("Original unavailable"));
    EXPECT_TRUE(renderWidget(*canvas).save(kRenders + "/canvas-unavailable.png"));

    // Another file of the thought is another canvas.
    QPointer<MediaCanvas> first(canvas);
    h.studio->selectCapture(1);
    canvas = stageOf(workspace)->canvas();
    ASSERT_TRUE(canvas);
    EXPECT_FALSE(first);
    EXPECT_EQ(canvas->file(), h.studio->currentFile());
    // The case is review both before and after the clip fails. What changes is the review's
    // content, which is checked once the editor reports the failure.
    EXPECT_EQ(canvas->shownCase(), MediaCanvasCase::review);
    auto* editor = dynamic_cast<ClipEditor*>(h.studio->editor());
    ASSERT_TRUE(editor);
    ASSERT_TRUE(waitUntil([&] { return editor->failed(); }));
    EXPECT_EQ(canvas->shownCase(), MediaCanvasCase::review);
    ASSERT_TRUE(canvas->review());
    EXPECT_EQ(canvas->review()->editor(), editor);
    EXPECT_EQ(canvas->review()->content(), ClipReview::Content::failed);
    // The review keeps 16 units free at the left and right and uses the full height; a canvas 400
    // wide would leave it 368.
    EXPECT_EQ(canvas->review()->geometry(), canvas->rect().adjusted(16, 0, -16, 0));
    EXPECT_TRUE(renderWidget(*canvas).save(kRenders + "/canvas-review-failed.png"));
}

namespace {

// A still narrated for two seconds with one mark, opened in a workspace with motion reduced; `file` is the still.
struct NarratedStill {
    // Motion is reduced before the workspace is built, so the workspace never sees the other
    // setting.
    NarratedStill() {
        h.motion->reduce = true;
        workspace = std::make_unique<Workspace>(*h.studio);
    }
    // Kept out of the constructor because the ASSERT macros return from the function and need it
    // to be void. A failure here leaves only this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    void open() {
        file = h.png(QStringLiteral("told.png"), {300, 600});
        // Two seconds of a quiet tone as the narration.
        {
            // The writer lives in its own scope, so it is destroyed before the timeline is saved
            // and the editor opens the narration.
            auto wav = media::WavWriter::create(h.file(QStringLiteral("told-voice-1.wav")), 48000, 1);
            ASSERT_TRUE(wav.ok());
            // 96000 samples at 48000 a second in one channel make two seconds, the same length as
            // the hold below. Change one and the other has to follow.
            std::vector<std::int16_t> tone(96000);
            // The peak of 3000 is under a tenth of the 16-bit range. A step of 0.05 radians per
            // sample comes to about 382 Hz.
            for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = std::int16_t(3000 * std::sin(i * 0.05));
            ASSERT_TRUE((*wav)->append(tone.data(), tone.size()).ok());
        }
        ClipTimeline timeline;
        timeline.voice = {{0, QStringLiteral("told-voice-1.wav")}};
        timeline.holds = {{0, 2}};
        timeline.marks = {stillMark({{0.3, 0.3}, {0.7, 0.7}})};
        ASSERT_TRUE(timeline.save(file).ok());
        const QUuid id = h.shelf().add(file, std::nullopt, ThoughtBucket::draft);
        workspace->resize(400, 600);
        workspace->show();
        h.studio->open(id, true, 0);
        auto* editor = dynamic_cast<ClipEditor*>(h.studio->editor());
        ASSERT_TRUE(stageOf(*workspace)->canvas() && editor);
        // The picture and the clip become available separately, so both are awaited; the tests
        // rely on having the two from the start.
        ASSERT_TRUE(waitUntil([&] { return !h.studio->picture().isNull() && editor->ready(); }));
        ASSERT_FALSE(editor->failed());
    }
    MediaCanvas* canvas() const { return stageOf(*workspace)->canvas(); }
    ClipEditor* editor() const { return dynamic_cast<ClipEditor*>(h.studio->editor()); }

    // The order of the members matters. They are destroyed in reverse, so the workspace goes
    // before the harness whose studio it was built on, and the animator outlives them both.
    bool fontLoaded = KitFont::ensureLoaded();
    test::SteppedAnimator animator{true};
    StudioHarness h;
    std::unique_ptr<Workspace> workspace;
    QString file;
};

}  // namespace

TEST(CaptureStage, NarratedStillKeepsItsPictureWithTheTimelineOverItsMarks) {
    NarratedStill still;
    ASSERT_NO_FATAL_FAILURE(still.open());
    MediaCanvas* canvas = still.canvas();
    ClipEditor* editor = still.editor();
    ASSERT_EQ(canvas->shownCase(), MediaCanvasCase::still);
    ASSERT_TRUE(canvas->timeline());
    ASSERT_TRUE(canvas->inkLayer());
    EXPECT_EQ(canvas->inkKind(), StillInkLayer::editor);
    EXPECT_EQ(canvas->inkLayer()->ink(), &editor->ink());
    const QRect picture = canvas->picture()->pictureRect().toAlignedRect();
    EXPECT_EQ(canvas->timeline()->geometry(), picture);
    // Qt stacks sibling widgets in the order of the child list, the last on top. With the timeline
    // after the ink layer, the mouse reaches the strip first and does not start a stroke there.
    const QObjectList order = canvas->picture()->children();
    EXPECT_LT(order.indexOf(canvas->inkLayer()), order.indexOf(canvas->timeline())) << "the strip stays draggable";
    // The canvas creates the timeline before the clip's length is known, so its visibility is
    // checked only once there is a duration.
    ASSERT_TRUE(waitUntil([&] { return editor->duration() > 0; }));
    EXPECT_TRUE(canvas->timeline()->isShown());
    EXPECT_EQ(canvas->timeline()->opacity(), 1);
    EXPECT_TRUE(renderWidget(*canvas).save(kRenders + "/canvas-narrated.png"));

    // Only the ink layer depends on this switch; the timeline stays over the picture.
    editor->setShowMarks(false);
    EXPECT_FALSE(canvas->inkLayer()) << "hidden marks are not drawn";
    EXPECT_TRUE(canvas->timeline());
}

// Marks turned off with O while a stroke is drawn over a narrated still: the stroke ends as if its layer had left the
// screen, so the editor's stroke clock stops and the mark is saved beside the still, and the clip plays again.
TEST(CaptureStage, MarksTurnedOffMidStrokeOnANarratedStillEndTheStroke) {
    NarratedStill still;
    ASSERT_NO_FATAL_FAILURE(still.open());
    StudioHarness& h = still.h;
    MediaCanvas* canvas = still.canvas();
    ClipEditor* editor = still.editor();
    ASSERT_TRUE(canvas->inkLayer());
    // Past the narration, where a stroke runs on its own clock.
    editor->seek(editor->upper());
    InkInput* layer = canvas->inkLayer();
    // The shared drag helper ends with a release. Here the button must stay down, so that the
    // stroke is still open when the marks are turned off.
    const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, layer->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(layer, &event);
    };
    send(QEvent::MouseButtonPress, {30, 40}, Qt::LeftButton);
    send(QEvent::MouseMove, {90, 120}, Qt::LeftButton);
    send(QEvent::MouseMove, {150, 200}, Qt::LeftButton);
    // Confirms that the stroke has begun. Without this, the later check that the value is gone
    // would also pass if no stroke had ever started.
    ASSERT_TRUE(editor->beforeStroke());

    h.studio->action(QStringLiteral("o"));
    ASSERT_FALSE(editor->showMarks());
    EXPECT_FALSE(canvas->inkLayer());
    EXPECT_FALSE(editor->beforeStroke()) << "the stroke clock stopped";
    const auto saved = ClipTimeline::load(still.file);
    ASSERT_TRUE(saved.ok());
    // One mark was saved by open() and the unfinished stroke became the second.
    EXPECT_EQ(saved->marks.size(), 2) << "the new mark is saved";
    ASSERT_TRUE(waitUntil([&] { return editor->ready(); }));
    // The playhead was moved to the upper end for the stroke, so it goes back to the start before
    // playing.
    editor->seek(0);
    editor->toggle();
    EXPECT_TRUE(editor->playing());
    editor->pause();
}

// The still is opened twice: first intact, to get its picture decoded, then cut short and with a
// voice in its sidecar. That gives a failing clip under a picture that is still available.
TEST(CaptureStage, NarratedStillWhoseClipFailsShowsTheReview) {
    StudioHarness h;
    h.motion->reduce = true;
    const QString file = h.png(QStringLiteral("narrated.png"), {300, 600});
    const QUuid id = h.shelf().add(file, std::nullopt, ThoughtBucket::draft);
    Workspace workspace(*h.studio);
    workspace.resize(400, 600);
    // The island loads the editor's clip while it shows.
    workspace.show();
    h.studio->open(id, true, 0);
    // The decode must be over before the file is cut, or there would be no cached picture to fall
    // back on.
    ASSERT_TRUE(waitUntil([&] { return !h.studio->picture().isNull(); }));

    // The picture stays decoded in the controller's cache while the file under it no longer composes.
    QFile png(file);
    ASSERT_TRUE(png.open(QIODevice::ReadWrite));
    // A PNG's signature and header chunk take 33 bytes, so 64 keep the size readable while the
    // picture data is cut off.
    png.resize(64);
    png.close();
    ClipTimeline timeline;
    timeline.voice = {{0, QStringLiteral("narrated-voice-1.wav")}};
    ASSERT_TRUE(timeline.save(file).ok());
    h.studio->open(id, true, 0);

    MediaCanvas* canvas = stageOf(workspace)->canvas();
    ASSERT_TRUE(canvas);
    auto* editor = dynamic_cast<ClipEditor*>(h.studio->editor());
    ASSERT_TRUE(editor);
    ASSERT_FALSE(h.studio->picture().isNull());
    // Until the failure arrives, the decoded picture counts as a normal still. The same canvas
    // then changes over without being opened again.
    EXPECT_EQ(canvas->shownCase(), MediaCanvasCase::still);
    ASSERT_TRUE(waitUntil([&] { return editor->failed(); }));
    EXPECT_EQ(canvas->shownCase(), MediaCanvasCase::review) << "the decoded still is not used then";
    ASSERT_TRUE(canvas->review());
    EXPECT_EQ(canvas->review()->content(), ClipReview::Content::failed);
}

TEST(CaptureStage, NarratingBorderIsRed) {
    ASSERT_TRUE(KitFont::ensureLoaded());
    FramedPicture frame;
    QImage picture(300, 600, QImage::Format_RGB32);
    // The fill is chosen for the checks below: with red 40 and blue 200 the bare picture fails
    // both bounds of the red border, so a missing border cannot pass.
    picture.fill(QColor(40, 90, 200));
    frame.setPicture(picture);
    frame.resize(360, 520);
    frame.setBorder(previewBorder(true, false));
    const QImage image = renderWidget(frame);
    EXPECT_TRUE(image.save(kRenders + "/canvas-narrating.png"));
    const QRectF rect = frame.pictureRect();
    // Probes three quarters of a unit inside the left edge at mid height, doubled into image
    // pixels.
    const QColor edge = image.pixelColor((QPointF(rect.left() + 0.75, rect.center().y()) * 2).toPoint());
    EXPECT_GT(edge.red(), 200);
    EXPECT_LT(edge.blue(), 150);

    frame.setBorder(previewBorder(false, false));
    const QImage plain = renderWidget(frame);
    const QColor white = plain.pixelColor((QPointF(rect.left() + 0.5, rect.center().y()) * 2).toPoint());
    // The blue alone has red 40 and solid white would have 255, so staying below 120 means that
    // the line is at most a light tint.
    EXPECT_LT(white.red(), 120) << "a faint white hairline over the blue";
}

TEST(CaptureStage, NoteChipOpensTheNote) {
    ASSERT_TRUE(KitFont::ensureLoaded());
    StudioHarness h;
    h.motion->reduce = true;
    h.studio->setScreenVisibleSize({1512, 982});
    const QUuid id =
        h.shelf().add(h.png(QStringLiteral("noted.png"), {1179, 2556}), std::nullopt, ThoughtBucket::draft);
    h.shelf().editNote(id, QStringLiteral("The login button does nothing on the second tap"));
    h.studio->open(id, true, 0);
    ASSERT_TRUE(waitUntil([&] { return !h.studio->picture().isNull(); }));
    Workspace workspace(*h.studio);
    CaptureStage* stage = stageOf(workspace);
    ASSERT_TRUE(stage);
    NoteChip* chip = stage->noteChip();
    EXPECT_TRUE(chip->isShown());
    EXPECT_EQ(chip->note(), QStringLiteral("The login button does nothing on the second tap"));
    EXPECT_TRUE(test::renderWorkspace(workspace).save(kRenders + "/note-chip.png"));
    // QRect::bottom() is the last row inside the rectangle, so the next free row is one further,
    // and the chip starts a spacing below that.
    EXPECT_EQ(chip->geometry().top(), stage->pictureArea().bottom() + 1 + int(CaptureStage::kSpacing));

    chip->click();
    EXPECT_TRUE(h.studio->writing());
    EXPECT_FALSE(chip->isPresent()) << "the note field takes over";
    // With the chip gone the picture takes over its row and the spacing, down to the bottom
    // padding. The last row of the stage is height() - 1.
    EXPECT_EQ(stage->pictureArea().bottom(), stage->height() - 1 - int(CaptureStage::kPaddingY));

    // Writing is switched off first, so that only the empty note can be what hides the chip.
    h.studio->setWriting(false);
    h.shelf().editNote(id, QString());
    EXPECT_FALSE(chip->isShown());
}

TEST(CaptureStage, TheNoteRowClosesWithTheIslandSpringWhenWritingStarts) {
    // Time moves only when the test runs the animator, so the state halfway through the spring can
    // be checked without depending on the machine's speed.
    test::SteppedAnimator animator(false);
    StudioHarness h;
    h.motion->reduce = false;
    const QUuid id = h.shelf().add(h.png(QStringLiteral("noted.png")), std::nullopt, ThoughtBucket::draft);
    h.shelf().editNote(id, QStringLiteral("Typo in the header"));
    h.studio->open(id, true, 0);
    Workspace workspace(*h.studio);
    CaptureStage* stage = stageOf(workspace);
    ASSERT_TRUE(stage);
    // The workspace is never shown here, so the stage gets its size by hand; the final height
    // below is worked out from these 600.
    stage->resize(400, 600);
    const int withChip = stage->pictureArea().height();

    h.studio->setWriting(true);
    EXPECT_TRUE(stage->noteChip()->isPresent()) << "the chip leaves, it does not vanish";
    animator.run(0.05);
    const int midway = stage->pictureArea().height();
    // Growing but not yet finished: a jump straight to the end would fail the comparison with the
    // final height further down.
    EXPECT_GT(midway, withChip);
    animator.run(1);
    EXPECT_FALSE(stage->noteChip()->isPresent());
    EXPECT_GT(stage->pictureArea().height(), midway);
    // At rest only the two vertical paddings are left out of the 600; nothing of the chip's row
    // remains.
    EXPECT_EQ(stage->pictureArea().height(), 600 - 2 * int(CaptureStage::kPaddingY));
}

TEST(CaptureStage, TakeMarksInTheContextMenuOnlyWhileTaking) {
    StudioHarness h;
    h.motion->reduce = true;
    QDir().mkpath(h.captures);
    const QString movie = writeBytes(h.file(QStringLiteral("take.mp4")), "not a movie");
    const QUuid id = h.shelf().add(movie, std::nullopt, ThoughtBucket::draft);
    Workspace workspace(*h.studio);
    h.studio->open(id, true, 0);
    CaptureStage* stage = stageOf(workspace);
    ASSERT_TRUE(stage);
    // An open clip is not enough for the menu. It appears only once beginVoice has started a take.
    EXPECT_TRUE(stage->menuItems().isEmpty());
    EXPECT_FALSE(stage->makeContextMenu(stage));

    auto* editor = dynamic_cast<ClipEditor*>(h.studio->editor());
    ASSERT_TRUE(editor);
    editor->beginVoice();
    const QList<TakeMarkMenuItem> items = stage->menuItems();
    ASSERT_EQ(items.size(), 2);
    EXPECT_FALSE(items[0].enabled) << "no marks yet";
    EXPECT_FALSE(items[1].enabled);

    // The stroke goes straight into the ink, in fractions of the picture, since this clip has no
    // decoded picture to draw on.
    editor->ink().begin({0.2, 0.2});
    editor->ink().extend({0.6, 0.6});
    editor->ink().finish();
    // Made without a parent, the menu belongs to the caller, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(stage->makeContextMenu(nullptr));
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Undo Last Mark"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Clear Marks"));
    ASSERT_TRUE(menu->actions()[1]->isEnabled());
    menu->actions()[1]->trigger();
    EXPECT_FALSE(editor->ink().canUndo()) << "\"x\" cleared the take's marks";
}

// The live stage and the editor's are two stages; the one on its way out builds nothing for the next.
TEST(CaptureStage, ALiveStageOnItsWayOutOpensNoCanvas) {
    StudioHarness h;
    h.motion->reduce = true;
    // The phone is streaming before the workspace is built, so the workspace starts out with the
    // live stage.
    h.phone->picture.markDirectStreamActive(QSize(1179, 2556));
    h.phone->become(WirelessPhase::ready);
    const QUuid id = h.shelf().add(h.png(QStringLiteral("open.png"), {300, 600}), std::nullopt, ThoughtBucket::draft);
    Workspace workspace(*h.studio);
    workspace.resize(420, 700);
    workspace.show();
    // A QPointer, because this stage is deleted during the test's lifetime and must not be read
    // through a dangling pointer.
    const QPointer<CaptureStage> live = stageOf(workspace);
    ASSERT_TRUE(live && live->live());

    h.studio->open(id, true, 0);
    CaptureStage* editor = stageOf(workspace);
    ASSERT_TRUE(editor && editor != live);
    EXPECT_TRUE(editor->canvas());
    EXPECT_FALSE(editor->live());
    // Deleted once the event loop runs again; until then it keeps the live picture.
    ASSERT_TRUE(live);
    EXPECT_FALSE(live->canvas());
    EXPECT_TRUE(live->live());
}

TEST(CaptureStage, ALiveRecordingTakesItsMarksOverTheLivePicture) {
    StudioHarness h;
    h.motion->reduce = true;
    h.phone->picture.markDirectStreamActive(QSize(1179, 2556));
    h.phone->become(WirelessPhase::ready);
    Workspace workspace(*h.studio);
    workspace.resize(420, 700);
    workspace.show();
    CaptureStage* stage = stageOf(workspace);
    ASSERT_TRUE(stage && stage->live());
    EXPECT_FALSE(stage->markControls());
    EXPECT_TRUE(stage->menuItems().isEmpty());

    h.phone->record();
    // The recording starts at the harness clock's time, not the system's, so the take runs on the
    // same clock as the studio.
    h.phone->startRecordingAt(h.clock->now());
    stage = stageOf(workspace);
    ASSERT_TRUE(stage && stage->live());
    ASSERT_TRUE(h.studio->liveTake());
    Ink* ink = h.studio->takeInk();
    // Compares addresses: the studio must hand out the take's own ink, or marks drawn on the live
    // picture would end up somewhere else.
    ASSERT_EQ(ink, &h.studio->liveTake()->ink());
    PreviewSurface* surface = stage->live()->surface();
    ASSERT_TRUE(surface && surface->inkLayer());
    EXPECT_EQ(surface->inkLayer()->ink(), ink) << "marks go on the take";
    ASSERT_TRUE(stage->markControls());
    EXPECT_EQ(stage->markControls()->geometry(), stage->pictureArea());
    const QList<TakeMarkMenuItem> items = stage->menuItems();
    ASSERT_EQ(items.size(), 2);
    EXPECT_FALSE(items[0].enabled) << "no marks yet";
    EXPECT_FALSE(items[1].enabled);

    // Drawn through the live surface's layer this time, which covers the path from the mouse to
    // the take's ink as well as the menu.
    drag(surface->inkLayer(), QPointF(20, 30), QPointF(90, 160));
    ASSERT_EQ(ink->marks().size(), 1);
    std::unique_ptr<QMenu> menu(stage->makeContextMenu(nullptr));
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->actions()[1]->isEnabled());
    menu->actions()[1]->trigger();
    EXPECT_FALSE(ink->canUndo()) << "\"x\" cleared the take's marks";
}
