#include "workspace/CaptureStage.h"

#include "editing/ClipEditor.h"
#include "kit/Animation.h"
#include "store/ThoughtShelf.h"
#include "studio/Studio.h"
#include "workspace/LiveStage.h"
#include "workspace/MediaCanvas.h"
#include "workspace/NoteChip.h"
#include "workspace/Workspace.h"

#include <QContextMenuEvent>
#include <QMenu>

#include <cmath>

namespace glimmet {

CaptureStage::CaptureStage(Workspace& workspace, QWidget* parent)
    : QWidget(parent), m_workspace(workspace), m_chip(new NoteChip(workspace.reduceMotion(), this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    Studio& studio = workspace.studio();
    m_lastWriting = studio.writing();
    connect(&workspace, &Workspace::changed, this, &CaptureStage::refresh);
    connect(&studio, &Studio::writingChanged, this, &CaptureStage::refresh);
    connect(m_chip, &QAbstractButton::clicked, this, [this] { m_workspace.studio().action(QStringLiteral("t")); });
    connect(m_chip, &NoteChip::presenceChanged, this, &CaptureStage::layoutPieces);
    refresh();
}

CaptureStage::~CaptureStage() = default;

MediaCanvas* CaptureStage::canvas() const { return m_canvas; }
LiveStage* CaptureStage::live() const { return m_live; }

Ink* CaptureStage::takeInk() const {
    const Studio& studio = m_workspace.studio();
    // The live take keeps its ink to itself for now; a voice-over take draws on the editor's.
    if (studio.recording()) return nullptr;
    auto* editor = dynamic_cast<ClipEditor*>(studio.editor());
    return editor && editor->speaking() ? &editor->ink() : nullptr;
}

void CaptureStage::refresh() {
    Studio& studio = m_workspace.studio();
    const StageMode mode = m_workspace.stageMode();
    const bool editor = mode == StageMode::editor;
    const QString file = studio.currentFile();

    // A new file gets a new canvas, so nothing of the last one's gestures or player carries over.
    const bool wantsCanvas = editor && !file.isEmpty();
    if (m_canvas && (!wantsCanvas || m_canvas->file() != file)) delete m_canvas;
    if (wantsCanvas && !m_canvas) {
        m_canvas = new MediaCanvas(m_workspace, file, this);
        m_canvas->show();
    }
    const bool wantsLive = !wantsCanvas && mode == StageMode::live;
    if (m_live && !wantsLive) delete m_live;
    if (wantsLive && !m_live) {
        m_live = new LiveStage(m_workspace, this);
        m_live->show();
    }

    NoteChipInputs chip;
    chip.editor = editor;
    chip.narrating = studio.isNarrating();
    chip.writing = studio.writing();
    if (const auto thought = studio.shelf().item(studio.selected())) chip.note = thought->note;
    const bool writingChanged = chip.writing != m_lastWriting;
    m_lastWriting = chip.writing;
    const bool showChip = captureStage::noteChipShown(chip);
    if (showChip) m_chip->setNote(*chip.note);
    // The chip comes in with the stage, which itself comes in without animation.
    const Animation driving = m_workspace.reduceMotion() || !m_refreshed ? Animation::none()
                              : writingChanged                           ? Animation::island()
                                                                         : Animation::standard();
    m_chip->setShown(showChip, driving);
    m_refreshed = true;
    layoutPieces();
}

QRect CaptureStage::pictureArea() const {
    const QRect inner = rect().adjusted(0, int(kPaddingY), 0, -int(kPaddingY));
    // The chip's row opens and closes with the chip, so the picture above moves with it.
    const double row = (m_chip->sizeHint().height() + kSpacing) * m_chip->presence();
    return inner.adjusted(0, 0, 0, -int(std::lround(row)));
}

void CaptureStage::layoutPieces() {
    const QRect area = pictureArea();
    if (m_canvas) m_canvas->setGeometry(area);
    if (m_live) m_live->setGeometry(area);
    const int chipHeight = m_chip->sizeHint().height();
    m_chip->setGeometry(int(kChipSides), height() - int(kPaddingY) - chipHeight,
                        std::max(0, width() - 2 * int(kChipSides)), chipHeight);
}

void CaptureStage::resizeEvent(QResizeEvent*) { layoutPieces(); }

QList<TakeMarkMenuItem> CaptureStage::menuItems() const {
    const Ink* ink = takeInk();
    return captureStage::takeMarkMenu(ink != nullptr, m_workspace.studio().canUndoTakeMark(), ink && ink->canUndo());
}

QMenu* CaptureStage::makeContextMenu(QWidget* parent) const {
    const QList<TakeMarkMenuItem> items = menuItems();
    if (items.isEmpty()) return nullptr;
    auto* menu = new QMenu(parent);
    QPointer<Studio> studio(&m_workspace.studio());
    for (const TakeMarkMenuItem& item : items) {
        QAction* action = menu->addAction(item.title);
        action->setEnabled(item.enabled);
        connect(action, &QAction::triggered, menu, [studio, command = item.command] {
            if (studio) studio->action(command);
        });
    }
    return menu;
}

void CaptureStage::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = pictureArea().contains(event->pos()) ? makeContextMenu(this) : nullptr;
    // Without items there is no menu here; the island's own may answer instead.
    if (!menu) return event->ignore();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

}  // namespace glimmet
