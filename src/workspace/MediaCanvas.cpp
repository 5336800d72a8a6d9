/*
 * Shows the studio's current capture as a framed still, a placeholder, a clip review or an
 * "unavailable" view. Signals from the studio and its editor lead to refresh(), which gathers a
 * few facts, lets captureStage::canvasCase() choose the form, rebuilds the content when the form
 * differs and passes fresh values to it. A still also gets a timeline and an ink layer as
 * overlays, each updated on its own. The editor can be replaced while the canvas lives, so its
 * connections are kept in a list and moved to the new one.
 */
#include "workspace/MediaCanvas.h"

#include "editing/ClipEditor.h"
#include "editing/ClipReview.h"
#include "editing/InkInput.h"
#include "editing/PreviewContent.h"
#include "editing/RecordingTimeline.h"
#include "studio/Studio.h"
#include "workspace/FramedPicture.h"
#include "workspace/OriginalUnavailableView.h"
#include "workspace/Workspace.h"

#include <utility>

namespace glimmet {

namespace {

// The real editor behind the controller's port; none for another kind of port.
ClipEditor* clipEditor(const Studio& studio) { return dynamic_cast<ClipEditor*>(studio.editor()); }

}  // namespace

MediaCanvas::MediaCanvas(Workspace& workspace, QString file, QWidget* parent)
    : QWidget(parent), m_workspace(workspace), m_file(std::move(file)) {
    setAttribute(Qt::WA_TranslucentBackground);
    Studio& studio = workspace.studio();
    // One list can hold these signals because they share a signature, and so one pointer-to-member
    // type.
    for (auto signal : {&Studio::pictureChanged, &Studio::pictureSizeChanged, &Studio::editorStateChanged,
                        &Studio::voiceChanged, &Studio::stillChanged, &Studio::showingOriginalChanged})
        connect(&studio, signal, this, &MediaCanvas::refresh);
    connect(&studio, &Studio::editorChanged, this, [this] {
        followEditor();
        refresh();
    });
    followEditor();
    refresh();
}

// This runs before the base class deletes the child widgets, so an editor signal set off by their
// teardown no longer reaches refresh().
MediaCanvas::~MediaCanvas() {
    for (const QMetaObject::Connection& c : std::as_const(m_editorConnections)) disconnect(c);
}

// Old connections go first, so a repeated call never doubles them. Disconnecting a handle whose
// editor has already been destroyed merely returns false.
void MediaCanvas::followEditor() {
    for (const QMetaObject::Connection& c : std::as_const(m_editorConnections)) disconnect(c);
    m_editorConnections.clear();
    ClipEditor* editor = clipEditor(m_workspace.studio());
    if (!editor) return;
    for (auto signal : {&ClipEditor::failedChanged, &ClipEditor::showMarksChanged, &ClipEditor::readyChanged,
                        &ClipEditor::playingChanged, &ClipEditor::narrationChanged})
        m_editorConnections.append(connect(editor, signal, this, &MediaCanvas::refresh));
}

void MediaCanvas::refresh() {
    const Studio& studio = m_workspace.studio();
    ClipEditor* editor = clipEditor(studio);
    MediaCanvasInputs in;
    in.hasPicture = !studio.picture().isNull();
    // Counts any kind of port, whereas editorFailed can be true only for a real ClipEditor.
    in.hasEditor = studio.editor() != nullptr;
    in.editorFailed = editor && editor->failed();
    in.hasPictureSize = !studio.pictureSize().isEmpty();
    const MediaCanvasCase now = captureStage::canvasCase(in);
    // m_built forces the first build. m_case starts as unavailable, so a first result of
    // unavailable would otherwise look unchanged and leave the canvas empty.
    if (!m_built || now != m_case) {
        m_built = true;
        m_case = now;
        rebuild();
    }
    if (m_case == MediaCanvasCase::still) {
        m_picture->setPicture(studio.picture());
        m_picture->setBorder(previewBorder(studio.isNarrating(), false));
        updateTimeline(editor);
        updateInk(editor);
    } else if (m_case == MediaCanvasCase::loading) {
        m_picture->setPlaceholder(studio.pictureSize());
    } else if (m_case == MediaCanvasCase::review) {
        m_review->setNarrating(studio.isNarrating());
    }
}

void MediaCanvas::rebuild() {
    delete m_content;
    m_content = nullptr;
    m_ink = nullptr;
    m_timeline = nullptr;
    // Resetting kind and model makes the next updateInk() see a difference and create a layer for
    // the new picture. With the old values kept, it would find nothing to change and the still
    // would have no ink.
    m_inkKind = StillInkLayer::none;
    m_inkModel = nullptr;
    switch (m_case) {
        // Both forms use the same widget class, yet going from loading to still makes a new one,
        // because the case has changed.
        case MediaCanvasCase::still:
        case MediaCanvasCase::loading: m_content = m_picture = new FramedPicture(this); break;
        case MediaCanvasCase::review:
            m_content = m_review =
                new ClipReview(clipEditor(m_workspace.studio()), m_workspace.studio().isNarrating(), this);
            break;
        case MediaCanvasCase::unavailable: m_content = new OriginalUnavailableView(this); break;
    }
    placeContent();
    m_content->show();
}

void MediaCanvas::placeContent() {
    if (!m_content) return;
    // The review keeps 16 points at each side, as the still does inside its frame.
    const int sides = m_content == m_review ? int(FramedPicture::kSidePadding) : 0;
    // With 16 at each side, a canvas 400 wide gives the review x = 16 and a width of 368.
    m_content->setGeometry(rect().adjusted(sides, 0, -sides, 0));
}

// Works out which ink the state calls for, replaces the input layer if kind or model differ, then
// updates its flags. The model is compared too, because a new editor brings another Ink while the
// kind stays the same.
void MediaCanvas::updateInk(ClipEditor* editor) {
    Studio& studio = m_workspace.studio();
    StillInkInputs in;
    in.hasEditor = studio.editor() != nullptr;
    in.showMarks = studio.editor() ? studio.editor()->showMarks() : true;
    in.showingOriginal = studio.showingOriginal();
    StillInkLayer kind = captureStage::stillInkLayer(in);
    // Another kind of editor port has no ink to draw on.
    if (kind == StillInkLayer::editor && !editor) kind = StillInkLayer::none;
    Ink* model = kind == StillInkLayer::editor  ? &editor->ink()
                 : kind == StillInkLayer::still ? studio.stillInk()
                                                : nullptr;
    if (kind != m_inkKind || model != m_inkModel) {
        // Stored before the old layer leaves, so a nested call with the same result finds nothing
        // to replace.
        m_inkKind = kind;
        m_inkModel = model;
        // A stroke under way ends first, so the editor's stroke clock stops and the mark is saved; the editor
        // may call back in here meanwhile.
        if (QPointer<InkInput> leaving = std::exchange(m_ink, nullptr)) {
            // leave() can run other code, and the QPointer turns null if the widget is deleted
            // meanwhile; deleting null does nothing.
            leaving->leave();
            delete leaving;
        }
        // A nested call may already have installed a layer, and a second one must not be put over
        // it.
        if (model && !m_ink) {
            m_ink = new InkInput(model);
            if (kind == StillInkLayer::editor) {
                // The connections belong to the canvas, which can outlive this editor, so the
                // lambdas check a weak pointer.
                QPointer<ClipEditor> weak(editor);
                connect(m_ink, &InkInput::began, this, [weak] {
                    if (weak) weak->beginStroke();
                });
                connect(m_ink, &InkInput::changed, this, [weak] {
                    if (weak) weak->endStroke();
                });
            } else {
                // Ink without an editor needs no beginStroke(), so only its changes are connected.
                connect(m_ink, &InkInput::changed, this, [this] { m_workspace.studio().saveInk(); });
            }
            // The timeline's panel stays above the marks, so it can still be dragged.
            m_picture->addOverlay(m_ink, true);
        }
    }
    if (!m_ink) return;
    if (kind == StillInkLayer::editor) {
        m_ink->setNarrating(editor->speaking());
        m_ink->setPlaybackActive(editor->playing());
        // Until the clip is loaded the marks show but cannot be drawn.
        m_ink->setAttribute(Qt::WA_TransparentForMouseEvents,
                            !captureStage::editorInkTakesInput(editor->ready(), editor->speaking()));
    } else {
        m_ink->setNarrating(false);
        m_ink->setPlaybackActive(false);
    }
}

void MediaCanvas::updateTimeline(ClipEditor* editor) {
    // A narrated still shows its timeline over the picture; the handles start unset.
    if (m_timeline && m_timeline->editor() != editor) {
        delete m_timeline;
        m_timeline = nullptr;
    }
    if (editor && !m_timeline) {
        m_timeline = new RecordingTimeline(editor, m_workspace.studio().isNarrating(), m_picture);
        m_picture->addOverlay(m_timeline);
    }
    // A kept timeline may have been made under another narration state, so the flag is passed each
    // time.
    if (m_timeline) m_timeline->setNarrating(m_workspace.studio().isNarrating());
}

void MediaCanvas::resizeEvent(QResizeEvent*) { placeContent(); }

}  // namespace glimmet
