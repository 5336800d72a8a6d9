/*
 * Draws the round play button and keeps it in step with the clip editor. The editor's signals lead
 * to refresh(), which rereads the state into the enabled flag, name, help and value and asks for a
 * repaint. Painting then derives the look and the ring anew, so no copy of the playback state is
 * kept here. Clicks go straight to the editor's toggle(). The editor pointer turns null when the
 * editor is destroyed, hence the checks before its use.
 */
#include "editing/ClipPlaybackButton.h"

#include "editing/ClipEditor.h"
#include "kit/GlassSurface.h"
#include "kit/GlimmetColor.h"
#include "kit/GlimmetIcon.h"
#include "kit/KitAccessibility.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace glimmet {

namespace {

constexpr qreal kGlyphSize = 18;

// The part of a circle from fraction `from` to `to`, starting at the top and running clockwise.
QPainterPath arc(const QRectF& rect, double from, double to) {
    QPainterPath path;
    // Qt measures angles counter-clockwise from the right-hand side, so the top is 90 and a
    // clockwise sweep is negative. From 0.25 to 0.75 the arc starts at 90 - 90 = 0, on the right,
    // and sweeps -180 through the bottom to the left. Moving there first keeps arcTo from drawing
    // a line to the arc's start.
    path.arcMoveTo(rect, 90 - 360 * from);
    path.arcTo(rect, 90 - 360 * from, -360 * (to - from));
    return path;
}

}  // namespace

ClipPlaybackButton::ClipPlaybackButton(ClipEditor* editor, QWidget* parent)
    : GlassButtonBase({0.45, true, true}, parent), m_editor(editor) {
    KitAccessibility::manage(this);
    if (m_editor) {
        for (auto signal : {&ClipEditor::playingChanged, &ClipEditor::narrationChanged, &ClipEditor::readyChanged,
                            &ClipEditor::positionChanged, &ClipEditor::durationChanged, &ClipEditor::timelineChanged,
                            &ClipEditor::showsTimelineChanged})
            connect(m_editor, signal, this, &ClipPlaybackButton::refresh);
        connect(this, &QAbstractButton::clicked, m_editor, &ClipEditor::toggle);
    }
    // Sets the first state, also for a button without an editor, which gets no signals.
    refresh();
}

PlaybackButtonLook ClipPlaybackButton::look() const {
    if (!m_editor) return PlaybackButtonLook::of({});
    return PlaybackButtonLook::of(
        {m_editor->playing(), m_editor->speaking(), m_editor->ready(), m_editor->position(), m_editor->upper()});
}

std::optional<ProgressRing> ClipPlaybackButton::ring() const {
    if (!m_editor) return std::nullopt;
    return ProgressRing::of({m_editor->showsTimeline(), m_editor->speaking(), m_editor->duration(),
                             m_editor->timeline().trimStart, m_editor->upper(), m_editor->position()});
}

void ClipPlaybackButton::refresh() {
    const PlaybackButtonLook shown = look();
    setEnabled(shown.enabled);
    setAccessibleName(shown.label);
    setToolTip(shown.help);
    const double progress = m_editor ? m_editor->playbackProgress() : 0;
    const QLocale locale;
    // Spoken as a whole percentage in the user's locale: a progress of 0.426 becomes 43.
    KitAccessibility::setValue(this, locale.toString(std::lround(progress * 100)) + locale.percent());
    // The glyph and ring are computed while painting, so a moved playhead needs a repaint even
    // when nothing set above has changed.
    update();
}

void ClipPlaybackButton::paintRing(QPainter& painter, const QRectF& button, const ProgressRing& ring) {
    // The 2-point pen is centred on the path, so an inset of 1 puts the stroke's outer edge
    // exactly on the button's edge.
    const QRectF circle = button.adjusted(1, 1, -1, -1);
    painter.save();
    painter.setBrush(Qt::NoBrush);
    if (ring.showsRange && ring.hi > ring.lo) {
        painter.setPen(QPen(withOpacity(Qt::white, 0.55), 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawPath(arc(circle, ring.lo, ring.hi));
    }
    // Drawn after the range and from the same start, so amber covers the part already played.
    if (ring.end > ring.lo) {
        painter.setPen(QPen(GlimmetColor::amber(), 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawPath(arc(circle, ring.lo, ring.end));
    }
    painter.restore();
}

void ClipPlaybackButton::paintLabel(QPainter& painter, const QRectF& bounds) {
    // The button keeps its fixed size in the middle of the bounds, even when a layout makes the
    // widget larger.
    const QRectF button(bounds.center() - QPointF(kSide / 2.0, kSide / 2.0), QSizeF(kSide, kSide));
    const GlassColors colors = reviewButtonGlass(hoverProgress());
    GlassSurface::paintCircle(painter, button, colors);
    const QRectF glyph(button.center() - QPointF(kGlyphSize / 2, kGlyphSize / 2), QSizeF(kGlyphSize, kGlyphSize));
    GlimmetIcon::paint(painter, glyph, look().glyph, Qt::white);
    if (const auto shown = ring()) paintRing(painter, button, *shown);
}

}  // namespace glimmet
