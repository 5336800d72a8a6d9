#pragma once

#include "editing/ReviewControlLooks.h"
#include "kit/GlassButtonBase.h"

#include <QPointer>
#include <QWidget>

namespace glimmet {

class ClipEditor;
class ClipPlaybackButton;

// The round button that shows or hides the timeline strip, amber while it shows; W does the same.
class TimelineToggleButton : public GlassButtonBase {
    Q_OBJECT
public:
    explicit TimelineToggleButton(ClipEditor* editor, QWidget* parent = nullptr);

    TimelineButtonLook look() const;
    QSize sizeHint() const override { return {40, 40}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintLabel(QPainter& painter, const QRectF& bounds) override;

private:
    void refresh();

    QPointer<ClipEditor> m_editor;
};

// The footer pair of the editor page: play/pause and the timeline button, 6 points apart.
class RecordingPlaybackControls : public QWidget {
    Q_OBJECT
public:
    explicit RecordingPlaybackControls(ClipEditor* editor, QWidget* parent = nullptr);

    ClipPlaybackButton* playButton() const { return m_play; }
    TimelineToggleButton* timelineButton() const { return m_timeline; }

private:
    ClipPlaybackButton* m_play;
    TimelineToggleButton* m_timeline;
};

}  // namespace glimmet
