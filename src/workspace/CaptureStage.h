#pragma once

#include "workspace/CaptureStageRules.h"

#include <QPointer>
#include <QWidget>

class QMenu;

namespace glimmet {

class Ink;
class LiveStage;
class MediaCanvas;
class NarrationMarkControls;
class NoteChip;
class Workspace;

// The stage of the picture, for the live page or the editor (one stage each): the live picture or the open
// capture's canvas, the take's mark commands in its context menu while marks are being taken, and under
// the capture the note chip. It keeps nothing of its own: every change of the controller rebuilds what
// it shows, and every action is a controller command.
class CaptureStage final : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kSpacing = 10;
    static constexpr qreal kPaddingY = 4;
    static constexpr qreal kChipSides = 16;

    explicit CaptureStage(Workspace& workspace, QWidget* parent = nullptr);
    ~CaptureStage() override;

    MediaCanvas* canvas() const;
    LiveStage* live() const;
    NoteChip* noteChip() const { return m_chip; }
    // The take's "Undo last mark" and "Clear" over the picture; none while no marks are taken.
    NarrationMarkControls* markControls() const;
    // Where the picture lies: all of the stage above the note chip.
    QRect pictureArea() const;

    // The context menu's items now, and the menu made of them (none without items); its actions send
    // their commands to the controller.
    QList<TakeMarkMenuItem> menuItems() const;
    QMenu* makeContextMenu(QWidget* parent) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void refresh();
    void layoutPieces();

    Workspace& m_workspace;
    // The editor's stage, else the live one: fixed, as the workspace builds a stage for each mode.
    const bool m_editor;
    QPointer<MediaCanvas> m_canvas;
    QPointer<LiveStage> m_live;
    QPointer<NarrationMarkControls> m_markControls;
    QPointer<Ink> m_markInk;
    NoteChip* m_chip;
    bool m_lastWriting = false;
    bool m_refreshed = false;
};

}  // namespace glimmet
