#pragma once

#include "editing/ReviewControlLooks.h"
#include "kit/GlassButtonBase.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace glimmet {

class GlassIconButton;
class Ink;

// What the mark buttons ask of the controller: its one dispatcher, so a button does what its key does,
// and whether the take's last mark can be undone.
struct TakeMarkCommands {
    std::function<void(const QString& id)> action;
    std::function<bool()> canUndoTakeMark;
};

// The "Clear" capsule of the mark controls.
class ClearMarksButton : public GlassButtonBase {
    Q_OBJECT
public:
    explicit ClearMarksButton(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {44, 30}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintLabel(QPainter& painter, const QRectF& bounds) override;
};

// "Undo last mark" and "Clear" in a narrow column at the trailing edge of the stage, while a take is
// drawn on and there is room beside the picture. Re-read every 0.15 s, as what can be undone follows the
// ink's running clock. It covers the stage but only its buttons take the pointer. Main thread only.
class NarrationMarkControls : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRefreshMilliseconds = 150;
    static inline const QString kUndoTitle = QStringLiteral("Undo last mark");
    static inline const QString kUndoHelp = QStringLiteral("Undo the last mark in this take  Z");
    static inline const QString kClearLabel = QStringLiteral("Clear marks");
    static inline const QString kClearHelp = QStringLiteral("Clear visible marks from this point on  X");

    // `media` is the pixel size of the picture on the stage, used for its aspect only.
    NarrationMarkControls(TakeMarkCommands commands, Ink* ink, QSize media, QWidget* parent = nullptr);

    void setMedia(QSize media);
    std::optional<MarkControlsLook> look() const;
    GlassIconButton* undoButton() const { return m_undo; }
    ClearMarksButton* clearButton() const { return m_clear; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void refresh();

    TakeMarkCommands m_commands;
    QPointer<Ink> m_ink;
    QSize m_media;
    GlassIconButton* m_undo;
    ClearMarksButton* m_clear;
    int m_timer = 0;
};

}  // namespace glimmet
