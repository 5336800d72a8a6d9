/*
 * Turns the controller's state into the widgets of one stage. The workspace's change signal and
 * the studio's writing signal lead to the refresh, which makes, replaces or drops the child
 * widgets by the rules in captureStage and ends by laying them out. A resize or a step of the
 * chip's presence needs only the layout. Clicks and menu choices go back as short command strings
 * to the studio, whose signals then bring the stage up to date.
 */
#include "workspace/CaptureStage.h"

#include "editing/NarrationMarkControls.h"
#include "kit/Animation.h"
#include "kit/DestructiveMenuStyle.h"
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

// The stage mode is read once, here, and decides for the stage's whole life whether it makes a
// canvas or a live picture. The closing refresh fills the stage at once, without waiting for a
// first signal.
CaptureStage::CaptureStage(Workspace& workspace, QWidget* parent)
    : QWidget(parent),
      m_workspace(workspace),
      m_editor(workspace.stageMode() == StageMode::editor),
      m_chip(new NoteChip(workspace.reduceMotion(), this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    Studio& studio = workspace.studio();
    m_lastWriting = studio.writing();
    connect(&workspace, &Workspace::changed, this, &CaptureStage::refresh);
    connect(&studio, &Studio::writingChanged, this, &CaptureStage::refresh);
    connect(m_chip, &QAbstractButton::clicked, this, [this] { m_workspace.studio().action(QStringLiteral("t")); });
    // The picture's height depends on the chip's presence, so each step of that animation needs a
    // new layout; without it the picture would stay put while the chip moves.
    connect(m_chip, &NoteChip::presenceChanged, this, &CaptureStage::layoutPieces);
    refresh();
}

CaptureStage::~CaptureStage() = default;

// This getter and the two below are defined here because QPointer casts from QObject, which needs
// the complete class; the header only declares these names.
NarrationMarkControls* CaptureStage::markControls() const { return m_markControls; }

MediaCanvas* CaptureStage::canvas() const { return m_canvas; }
LiveStage* CaptureStage::live() const { return m_live; }

// Runs on each signal, so it has to bear repeating: children that still fit are kept, and only
// what no longer matches is made anew.
void CaptureStage::refresh() {
    Studio& studio = m_workspace.studio();
    // The workspace builds another stage when its mode changes; this one, on its way out, keeps what it shows.
    const bool current = m_workspace.stageMode() == (m_editor ? StageMode::editor : StageMode::live);
    // An empty name makes no canvas and leaves an existing one in place.
    const QString file = studio.currentFile();

    // A new file gets a new canvas, so nothing of the last one's gestures or player carries over.
    if (m_editor && current && !file.isEmpty() && (!m_canvas || m_canvas->file() != file)) {
        delete m_canvas;
        m_canvas = new MediaCanvas(m_workspace, file, this);
        m_canvas->show();
    }
    if (!m_editor && !m_live) {
        m_live = new LiveStage(m_workspace, this);
        m_live->show();
    }

    NoteChipInputs chip;
    chip.editor = m_editor && current;
    chip.narrating = studio.isNarrating();
    chip.writing = studio.writing();
    if (const auto thought = studio.shelf().item(studio.selected())) chip.note = thought->note;
    // Compared before the stored value is overwritten; the result picks the animation below.
    const bool writingChanged = chip.writing != m_lastWriting;
    m_lastWriting = chip.writing;
    const bool showChip = captureStage::noteChipShown(chip);
    // The rule is true only with a note present, so the dereference holds. A chip on its way out
    // gets no new text and fades with the old one.
    if (showChip) m_chip->setNote(*chip.note);
    // The chip comes in with the stage, which itself comes in without animation.
    const Animation driving = m_workspace.reduceMotion() || !m_refreshed ? Animation::none()
                              : writingChanged                           ? Animation::island()
                                                                         : Animation::standard();
    m_chip->setShown(showChip, driving);
    // Set after the animation is chosen, so that just the first refresh counts as the stage coming
    // in.
    m_refreshed = true;

    // The take's mark buttons lie over the picture while marks are taken on a picture of known size.
    Ink* ink = studio.takeInk();
    const std::optional<QSizeF> media = m_workspace.mediaSize();
    // The controls are bound to the ink they were made with, so another ink needs new ones. Both
    // pointers are QPointers: the delete clears the first, which lets the block below build again,
    // and a destroyed ink reads as null and cannot be mistaken for a new one at the same address.
    if (m_markControls && (!captureStage::markControlsShown(ink, media) || m_markInk != ink)) delete m_markControls;
    if (captureStage::markControlsShown(ink, media)) {
        if (!m_markControls) {
            // The commands live in the widget, so they hold the studio weakly and do nothing once
            // it is gone.
            QPointer<Studio> weak(&studio);
            TakeMarkCommands commands{[weak](const QString& id) {
                                          if (weak) weak->action(id);
                                      },
                                      [weak] { return weak && weak->canUndoTakeMark(); }};
            m_markControls = new NarrationMarkControls(std::move(commands), ink, media->toSize(), this);
            m_markInk = ink;
            m_markControls->show();
        }
        // Kept controls still need the present size, and a canvas made in this same pass lies
        // above its older siblings until the controls are raised.
        m_markControls->setMedia(media->toSize());
        m_markControls->raise();
    }
    layoutPieces();
}

// In a stage 300 tall with a chip of 30, the paddings leave 292. The chip's row is 30 + 10 = 40,
// so the picture gets 252 at presence 1, 272 at 0.5 and the full 292 at 0.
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
    if (m_markControls) m_markControls->setGeometry(area);
    const int chipHeight = m_chip->sizeHint().height();
    // The chip keeps its full height at the bottom whatever its presence; only the picture gives
    // way. Below a width of 32 the two sides would make the width negative, hence the floor of 0.
    m_chip->setGeometry(int(kChipSides), height() - int(kPaddingY) - chipHeight,
                        std::max(0, width() - 2 * int(kChipSides)), chipHeight);
}

void CaptureStage::resizeEvent(QResizeEvent*) { layoutPieces(); }

QList<TakeMarkMenuItem> CaptureStage::menuItems() const {
    const Ink* ink = m_workspace.studio().takeInk();
    return captureStage::takeMarkMenu(ink != nullptr, m_workspace.studio().canUndoTakeMark(), ink && ink->canUndo());
}

QMenu* CaptureStage::makeContextMenu(QWidget* parent) const {
    const QList<TakeMarkMenuItem> items = menuItems();
    if (items.isEmpty()) return nullptr;
    auto* menu = new QMenu(parent);
    DestructiveMenuStyle::install(menu);
    QPointer<Studio> studio(&m_workspace.studio());
    for (const TakeMarkMenuItem& item : items) {
        QAction* action = menu->addAction(item.title);
        action->setEnabled(item.enabled);
        // The command is copied, since the item list ends with this method while the menu lives
        // on.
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
    // The popup returns at once, so the menu has to outlive this handler and delete itself on
    // closing; otherwise each right click would leave one more child on the stage.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

}  // namespace glimmet
