/*
 * Builds the play and timeline buttons and lays them out in a row. The timeline button keeps no
 * state of its own: a click flips the editor's flag, the editor's signal leads to refresh(), and
 * the look is read from the editor again, so changes made elsewhere show too.
 */
#include "editing/RecordingPlaybackControls.h"

#include "editing/ClipEditor.h"
#include "editing/ClipPlaybackButton.h"
#include "kit/GlassSurface.h"
#include "kit/GlimmetColor.h"
#include "kit/GlimmetIcon.h"
#include "kit/KitAccessibility.h"

#include <QHBoxLayout>
#include <QPainter>

namespace glimmet {

TimelineToggleButton::TimelineToggleButton(ClipEditor* editor, QWidget* parent)
    : GlassButtonBase({1, true, true}, parent), m_editor(editor) {
    KitAccessibility::manage(this);
    if (m_editor) {
        connect(m_editor, &ClipEditor::showsTimelineChanged, this, &TimelineToggleButton::refresh);
        // The editor is the context object, so the connection ends with it and the lambda never
        // runs on a destroyed editor.
        connect(this, &QAbstractButton::clicked, m_editor,
                [this] { m_editor->setShowsTimeline(!m_editor->showsTimeline()); });
    }
    refresh();
}

TimelineButtonLook TimelineToggleButton::look() const {
    // Without an editor the button looks as it does with the timeline hidden.
    return TimelineButtonLook::of(m_editor ? m_editor->showsTimeline() : false);
}

void TimelineToggleButton::refresh() {
    const TimelineButtonLook shown = look();
    setAccessibleName(shown.label);
    setToolTip(shown.help);
    update();
}

void TimelineToggleButton::paintLabel(QPainter& painter, const QRectF& bounds) {
    // Fixed at 40×40 around the centre, so larger bounds don't stretch the circle.
    const QRectF button(bounds.center() - QPointF(20, 20), QSizeF(40, 40));
    GlassSurface::paintCircle(painter, button, reviewButtonGlass(hoverProgress()));
    GlimmetIcon::paint(painter, QRectF(button.center() - QPointF(10, 10), QSizeF(20, 20)), GlimmetGlyph::waveform,
                       look().color);
}

RecordingPlaybackControls::RecordingPlaybackControls(ClipEditor* editor, QWidget* parent)
    : QWidget(parent),
      m_play(new ClipPlaybackButton(editor, this)),
      m_timeline(new TimelineToggleButton(editor, this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(m_play, 0, Qt::AlignVCenter);
    row->addWidget(m_timeline, 0, Qt::AlignVCenter);
}

}  // namespace glimmet
