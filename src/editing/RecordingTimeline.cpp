/*
 * Draws the trim and scrub strip over a clip and turns drags on it into seek(), previewTrim() and
 * trim() calls on the ClipEditor. During a handle drag, m_start and m_end override the editor's
 * bounds; the release clears them and hands the values to trim(). Changes come back as editor
 * signals that lead to refresh(), while the frequent position signal takes the cheaper
 * followPosition(). The child widgets ask the strip for geometry and opacity whenever they paint,
 * so they agree on bounds and fades. The readout lives in the strip's parent, so its place,
 * visibility and deletion are handled by hand.
 */
#include "editing/RecordingTimeline.h"

#include "editing/ClipEditor.h"
#include "editing/ClipReview.h"
#include "kit/ContinuousShapes.h"
#include "kit/GlimmetColor.h"
#include "kit/KitAccessibility.h"
#include "kit/KitFont.h"
#include "kit/KitText.h"

#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>

#include <algorithm>

namespace glimmet {

namespace {

constexpr qreal kPanelInset = 8;
constexpr qreal kPanelHeight = 48;
constexpr qreal kTrackInsetX = 12;
constexpr qreal kTrackInsetY = 4;
constexpr qreal kPanelRadius = 13;
constexpr qreal kReadoutInset = 10;
constexpr qreal kReadoutHeight = 26;
constexpr qreal kReadoutPadding = 10;
constexpr qreal kReadoutSpacing = 4;

// Ease-out lengths of the strip's fades.
constexpr double kShowSeconds = 0.16;
constexpr double kDimSeconds = 0.085;
constexpr double kUndimSeconds = 0.21;
// How far the playhead's knob and its edge reach either side of its centre.
constexpr qreal kPlayheadReach = 6;

QFont readoutFont(const QPaintDevice* device) { return KitFont::font(12, QFont::DemiBold, device); }

}  // namespace

RecordingTimeline::RecordingTimeline(ClipEditor* editor, bool narrating, QWidget* parent)
    : QWidget(parent),
      m_editor(editor),
      m_narrating(narrating),
      m_presence(0),
      m_dimming(1),
      m_track(new TimelineTrack(this)),
      m_startHandle(new TrimHandle(this, true)),
      m_endHandle(new TrimHandle(this, false)),
      m_playhead(new QWidget(this)),
      m_readout(new TimelineReadout(this, parent ? parent : this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    // The overlay covers the track and both handles, so it has to let presses through to them. It
    // is a plain QWidget, and eventFilter() does its painting.
    m_playhead->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_playhead->installEventFilter(this);
    // The children paint with opacity(), the product of these two values, so a fade step has to
    // repaint them as well as the panel. The readout is updated by name because findChildren()
    // misses it when it is a sibling.
    for (AnimatedValue* value : {&m_presence, &m_dimming}) {
        connect(value, &AnimatedValue::valueChanged, this, [this] {
            updatePresence();
            update();
            for (QWidget* child : findChildren<QWidget*>()) child->update();
            m_readout->update();
        });
    }
    if (m_editor) {
        for (auto signal : {&ClipEditor::showsTimelineChanged, &ClipEditor::durationChanged,
                            &ClipEditor::playingChanged, &ClipEditor::readyChanged, &ClipEditor::waveformChanged,
                            &ClipEditor::timelineChanged, &ClipEditor::narrationChanged})
            connect(m_editor, signal, this, &RecordingTimeline::refresh);
        // 60 times a second while playing: only what the playhead changes.
        connect(m_editor, &ClipEditor::positionChanged, this, &RecordingTimeline::followPosition);
        connect(&m_editor->ink(), &Ink::activeMarkIndexChanged, this, &RecordingTimeline::refresh);
    }
    // Set outright rather than animated, so a new strip starts in its final state. m_wasDrawing
    // has to be right before refresh(), which would otherwise take the first state for a change
    // and start a dimming fade.
    m_presence.set(isShown() ? 1 : 0);
    m_wasDrawing = drawing();
    m_dimming.set(m_wasDrawing ? kDrawingOpacity : 1);
    refresh();
}

RecordingTimeline::~RecordingTimeline() {
    // QObject deletes a readout that is the strip's own child; one placed in the parent would
    // outlive the strip, so it goes here.
    if (m_readout->parent() != this) delete m_readout;
}

void RecordingTimeline::setNarrating(bool narrating) {
    if (narrating == m_narrating) return;
    m_narrating = narrating;
    refresh();
}

// The state to fade towards, not what is on screen: the widget stays visible until a fade-out has
// ended.
bool RecordingTimeline::isShown() const {
    return m_editor && shown(m_editor->showsTimeline(), m_editor->duration(), m_narrating);
}

bool RecordingTimeline::drawing() const { return m_editor && m_editor->ink().activeMarkIndex().has_value(); }

double RecordingTimeline::lower() const {
    if (m_start) return *m_start;
    return m_editor ? m_editor->timeline().trimStart.value_or(0) : 0;
}

double RecordingTimeline::upper() const {
    if (m_end) return *m_end;
    return m_editor ? m_editor->upper() : 0;
}

// Times count from the start of the kept range. With bounds 2 and 10, position 5 reads as 3 s of 8
// s; position 1 is held at 0 and position 12 at 8.
QStringList RecordingTimeline::readout() const {
    const double position = m_editor ? m_editor->position() : 0;
    return {ClipReview::formatClock(std::max(0.0, std::min(position, upper()) - lower())),
            QStringLiteral("/ ") + ClipReview::formatClock(upper() - lower())};
}

QRectF RecordingTimeline::panelRect() const {
    return QRectF(kPanelInset, height() - kPanelInset - kPanelHeight, std::max(width() - 2 * kPanelInset, 0.0),
                  kPanelHeight);
}

// Built anew on each call from the bounds of lower() and upper(), so a running drag shows at once.
// It measures the unrounded panel, not the track widget: a strip 400 wide has a panel of 384 and
// passes on a track width of 360.
TimelineGeometry RecordingTimeline::trackGeometry() const {
    const double trackWidth = panelRect().width() - 2 * kTrackInsetX;
    return TimelineGeometry(trackWidth, m_editor ? m_editor->duration() : 0, lower(), upper(),
                            m_editor ? m_editor->position() : 0);
}

// A null side falls back to the editor's bound, so passing two nulls ends the drag on screen
// without changing the clip.
void RecordingTimeline::setDragged(std::optional<double> start, std::optional<double> end) {
    m_start = start;
    m_end = end;
    refresh();
}

// Takes the whole state again from the editor, whichever signal came. The fades go first, because
// updatePresence() reads the presence target they set.
void RecordingTimeline::refresh() {
    const bool isDrawing = drawing();
    // Many signals end up here, so the dimming fade starts only when drawing begins or ends, not
    // again with each call.
    if (isDrawing != m_wasDrawing) {
        m_wasDrawing = isDrawing;
        m_dimming.animateTo(isDrawing ? kDrawingOpacity : 1,
                            Animation::easeOut(isDrawing ? kDimSeconds : kUndimSeconds));
    }
    m_presence.animateTo(isShown() ? 1 : 0, Animation::easeOut(kShowSeconds));
    const bool ready = m_editor && m_editor->ready();
    // Qt applies this attribute to the children too, so the track and handles go deaf together
    // with the strip, while a mark is drawn or the clip isn't ready.
    setAttribute(Qt::WA_TransparentForMouseEvents, isDrawing || !ready);
    updatePresence();
    relayout();

    // The handles report the committed trim, not lower() and upper(), so their accessible values
    // stay put during a drag and change once it is committed.
    if (m_editor) {
        KitAccessibility::setValue(m_track, ClipReview::formatClock(m_editor->position()));
        KitAccessibility::setValue(m_startHandle, ClipReview::formatClock(m_editor->timeline().trimStart.value_or(0)));
        KitAccessibility::setValue(m_endHandle, ClipReview::formatClock(m_editor->upper()));
    }
    // followPosition() compares against these two to decide whether to repaint. They have to match
    // what the updates below will draw, or a later move could be skipped.
    m_shownPlayhead = shownPlayhead();
    m_shownPlayed = trackGeometry().playedBars();
    update();
    m_track->update();
    m_startHandle->update();
    m_endHandle->update();
    m_playhead->update();
    m_readout->update();
}

std::optional<int> RecordingTimeline::shownPlayhead() const {
    const TimelineGeometry g = trackGeometry();
    // Null near the edges of the range, so appearing and disappearing also count as a change in
    // followPosition(). At a pixel ratio of 2, for example, positions 10.3 and 10.4 both round to
    // pixel 21 and need no repaint.
    if (!g.playheadVisible()) return std::nullopt;
    // In the screen's pixels: a move by less draws the same.
    return int(std::lround((TimelineGeometry::kInset + g.playX) * devicePixelRatioF()));
}

// The accessible value and the readout change once a second of clip, the playhead with each pixel it
// moves: so assistive technology hears a few events a second, not one a frame, and only the playhead's
// strip of the track draws again (the track too when it shows a waveform played up to the playhead).
void RecordingTimeline::followPosition() {
    if (!m_editor) return;
    KitAccessibility::setValue(m_track, ClipReview::formatClock(m_editor->position()));
    const QString readoutName = readout().join(QLatin1Char(' '));
    // The accessible name doubles as a record of the text last shown. The size is set again with
    // the text, because a longer time needs a wider capsule; the position can stay, as the strip
    // hasn't moved.
    if (m_readout->accessibleName() != readoutName) {
        m_readout->setAccessibleName(readoutName);
        m_readout->setGeometry(QRect(m_readout->pos(), m_readout->sizeHint()));
        m_readout->update();
    }
    const std::optional<int> playhead = shownPlayhead();
    const int played = trackGeometry().playedBars();
    if (playhead == m_shownPlayhead && played == m_shownPlayed) return;
    const qreal ratio = devicePixelRatioF();
    // Turns a device pixel back into widget coordinates and reaches 6 to each side, enough for the
    // knob's radius of 4 and its soft edge. A hidden playhead gives an empty rectangle.
    const auto strip = [&](std::optional<int> x) {
        if (!x) return QRect();
        return QRectF(*x / ratio - kPlayheadReach, 0, 2 * kPlayheadReach, m_playhead->height()).toAlignedRect();
    };
    // The old place is included so the previous playhead is wiped; the union with an empty
    // rectangle is just the other one.
    m_playhead->update(strip(m_shownPlayhead).united(strip(playhead)));
    // A bar passed by less than a pixel, or with the playhead hidden, takes its colour all the same.
    if (!m_editor->waveform().isEmpty() || (played != m_shownPlayed && !playhead)) m_track->update();
    m_shownPlayhead = playhead;
    m_shownPlayed = played;
}

// On screen while shown or fading out; the readout follows.
void RecordingTimeline::updatePresence() {
    // Both tests are needed: a fade-in starts at value 0 with target 1, and a fade-out has target
    // 0 while its value is still above 0.
    const bool visible = m_presence.value() > 0 || m_presence.target() > 0;
    // Asks about the strip's own flag through isVisibleTo(), so a hidden parent doesn't count as a
    // change. setVisible() can come back here through showEvent(), and the comparison ends that
    // recursion.
    if (visible != isVisibleTo(parentWidget())) setVisible(visible);
    const bool readoutVisible = visible && isVisibleTo(parentWidget());
    if (m_readout->isVisibleTo(parentWidget()) != readoutVisible) m_readout->setVisible(readoutVisible);
}

// The track is placed first, because the handles are computed in its coordinates and then shifted
// by its position.
void RecordingTimeline::relayout() {
    const QRectF panel = panelRect();
    const QRectF track = panel.adjusted(kTrackInsetX, kTrackInsetY, -kTrackInsetX, -kTrackInsetY);
    m_track->setGeometry(track.toAlignedRect());
    const TimelineGeometry g = trackGeometry();
    const int handleTop = int(std::lround((track.height() - TimelineGeometry::kHandleHeight) / 2));
    m_startHandle->setGeometry(
        QRectF(g.startHandleX(), handleTop, TimelineGeometry::kHandleWidth, TimelineGeometry::kHandleHeight)
            .translated(m_track->pos())
            .toAlignedRect());
    m_endHandle->setGeometry(
        QRectF(g.endHandleX(), handleTop, TimelineGeometry::kHandleWidth, TimelineGeometry::kHandleHeight)
            .translated(m_track->pos())
            .toAlignedRect());
    // Sharing the track's rectangle lets eventFilter() draw with track coordinates as they are.
    m_playhead->setGeometry(m_track->geometry());
    m_playhead->raise();
    // The mask cuts off drawing as well as the pointer, so a readout inside the strip would vanish
    // at the top; in the parent it stays visible.
    setMask(QRegion(panel.toAlignedRect()));
    // One element for both texts, sized to them.
    if (const QString name = readout().join(QLatin1Char(' ')); m_readout->accessibleName() != name)
        m_readout->setAccessibleName(name);
    // These are the parent's coordinates, hence the added pos().
    m_readout->setGeometry(QRect(pos() + QPoint(kReadoutInset, kReadoutInset), m_readout->sizeHint()));
}

void RecordingTimeline::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

// The track and handles move along with the strip, but a readout in the parent doesn't, so a plain
// move needs a new layout too.
void RecordingTimeline::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    relayout();
}

void RecordingTimeline::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updatePresence();
    m_readout->raise();
}

void RecordingTimeline::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, as when the window is minimised, and takes
    // the readout off screen as well. A hide from code reaches just the strip, so the readout has
    // to be hidden here.
    if (!event->spontaneous()) m_readout->hide();
}

void RecordingTimeline::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity());
    painter.fillPath(m_panelShape.rounded(panelRect(), kPanelRadius), QColor::fromRgbF(0.1f, 0.1f, 0.12f, 0.96f));
}

// The playhead rides over the handles; the strip paints it through its overlay.
bool RecordingTimeline::eventFilter(QObject* watched, QEvent* event) {
    // Only the overlay's paint events are taken over. Returning true stops Qt from handling them
    // further, also when the playhead is hidden and nothing is drawn.
    if (watched != m_playhead || event->type() != QEvent::Paint || !m_editor)
        return QWidget::eventFilter(watched, event);
    const TimelineGeometry g = trackGeometry();
    if (!g.playheadVisible()) return true;
    QPainter painter(m_playhead);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity());
    // On the screen pixel shownPlayhead() rounds to, so a move by less than a pixel, which repaints
    // nothing, draws nothing new either.
    const qreal ratio = devicePixelRatioF();
    const qreal center = qreal(std::lround((TimelineGeometry::kInset + g.playX) * ratio)) / ratio;
    // A line of 2 by 30 is centred vertically, and the knob's centre sits 1 below its top. On an
    // overlay 40 high the line starts at 5 and the knob spans 2 to 10.
    const qreal top = (m_playhead->height() - 30) / 2.0;
    painter.fillRect(QRectF(center - 1, top, 2, 30), Qt::white);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(center, top - 3 + 4), 4, 4);
    return true;
}

// Track

TimelineTrack::TimelineTrack(RecordingTimeline* strip) : QWidget(strip), m_strip(strip) {
    KitAccessibility::manageAdjustable(this);
    setAccessibleName(QStringLiteral("Recording position"));
}

void TimelineTrack::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_strip->opacity());
    const TimelineGeometry g = m_strip->trackGeometry();
    const QRectF strip(TimelineGeometry::kInset, TimelineGeometry::kStripTop, g.W, TimelineGeometry::kStripHeight);
    painter.setClipPath(m_stripShape.rounded(strip, 4));
    painter.fillRect(strip, withOpacity(Qt::white, 0.075));
    // Lies over the base fill, so the two faint whites add up and the kept range looks brighter.
    // lowerX and upperX leave out kInset, which has to be added to reach widget coordinates.
    painter.fillRect(QRectF(g.lowerX + TimelineGeometry::kInset, TimelineGeometry::kStripTop, g.upperX - g.lowerX,
                            TimelineGeometry::kStripHeight),
                     withOpacity(Qt::white, 0.085));
    const QList<float> waveform = m_strip->editor() ? m_strip->editor()->waveform() : QList<float>{};
    // The paths are built before the bars are moved into m_bars, since the move empties the local
    // list.
    if (QList<TimelineGeometry::Bar> bars = g.bars(waveform, height()); bars != m_bars) {
        m_barPaths = TimelineGeometry::paths(bars);
        m_bars = std::move(bars);
    }
    const TimelineGeometry::BarPaths& paths = m_barPaths;
    if (!paths.outside.isEmpty()) painter.fillPath(paths.outside, withOpacity(Qt::white, 0.21));
    if (!paths.played.isEmpty()) painter.fillPath(paths.played, GlimmetColor::amber());
    if (!paths.unplayed.isEmpty()) painter.fillPath(paths.unplayed, withOpacity(Qt::white, 0.8));
}

void TimelineTrack::scrub(double x) {
    ClipEditor* editor = m_strip->editor();
    if (!editor) return;
    // Only the first call of a drag can find the clip playing, as it pauses it. Later calls
    // therefore leave m_resume alone; writing false there would forget that playback should go on
    // after the release.
    if (editor->playing()) {
        m_resume = true;
        editor->pause();
    }
    editor->seek(m_strip->trackGeometry().time(x));
}

void TimelineTrack::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return event->ignore();
    m_scrubbing = true;
    scrub(event->position().x());
}

void TimelineTrack::mouseMoveEvent(QMouseEvent* event) {
    if (m_scrubbing) scrub(event->position().x());
}

void TimelineTrack::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_scrubbing) return;
    m_scrubbing = false;
    if (!m_resume) return;
    // Cleared before toggle(), so the next drag starts without a leftover wish to resume. scrub()
    // paused the clip, so the toggle starts it again.
    m_resume = false;
    if (ClipEditor* editor = m_strip->editor()) editor->toggle();
}

void TimelineTrack::accessibilityIncrement() {
    if (ClipEditor* editor = m_strip->editor()) editor->seek(editor->position() + 1);
}

void TimelineTrack::accessibilityDecrement() {
    if (ClipEditor* editor = m_strip->editor()) editor->seek(editor->position() - 1);
}

// Handles

TrimHandle::TrimHandle(RecordingTimeline* strip, bool start) : QWidget(strip), m_strip(strip), m_isStart(start) {
    KitAccessibility::manageAdjustable(this);
    setAccessibleName(start ? QStringLiteral("Trim start") : QStringLiteral("Trim end"));
    setToolTip(start ? QStringLiteral("Drag to trim start · Double-click to reset")
                     : QStringLiteral("Drag to trim end · Double-click to reset"));
    setCursor(Qt::SizeHorCursor);
}

// Read from the strip's drag state, which a press already sets with no movement, so the handle
// lights up before the pointer moves.
bool TrimHandle::dragged() const {
    return m_isStart ? m_strip->draggedStart().has_value() : m_strip->draggedEnd().has_value();
}

void TrimHandle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_strip->opacity());
    const QRectF frame(0, 0, TimelineGeometry::kHandleWidth, TimelineGeometry::kHandleHeight);
    const QRectF body(frame.center() - QPointF(6.5, 16), QSizeF(13, 32));
    painter.fillPath(m_body.rounded(body, 4), dragged() ? GlimmetColor::amberHover() : GlimmetColor::amber());
    painter.fillPath(m_grip.capsule(QRectF(frame.center() - QPointF(1, 6.5), QSizeF(2, 13))), GlimmetColor::amberInk());
}

void TrimHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return event->ignore();
    // Global coordinates are needed because the handle moves under the pointer during the drag,
    // which would shift local ones with every step.
    m_pressX = event->globalPosition().x();
    dragTo(*m_pressX);
}

void TrimHandle::mouseMoveEvent(QMouseEvent* event) {
    if (m_pressX) dragTo(event->globalPosition().x());
}

void TrimHandle::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_pressX) return;
    m_pressX.reset();
    // Read before setDragged() clears them. The side that wasn't dragged goes to trim() as null.
    const std::optional<double> start = m_strip->draggedStart(), end = m_strip->draggedEnd();
    m_strip->setDragged(std::nullopt, std::nullopt);
    if (ClipEditor* editor = m_strip->editor()) editor->trim(start, end);
}

void TrimHandle::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return event->ignore();
    // The release that ends a double-click then finds no press and commits nothing on top of the
    // reset. Both sides are passed as null, whichever handle was clicked.
    m_pressX.reset();
    m_strip->setDragged(std::nullopt, std::nullopt);
    if (ClipEditor* editor = m_strip->editor()) editor->trim(std::nullopt, std::nullopt);
}

// Always from the committed bounds plus the whole translation, so change events never add up.
void TrimHandle::dragTo(double globalX) {
    ClipEditor* editor = m_strip->editor();
    if (!editor || !m_pressX) return;
    editor->pause();
    // Pixels become seconds by the share of the inner track width: on a width of 400 with a clip
    // of 20 s, moving 50 to the right gives 2.5 s. The bounds don't affect W, so the scale holds
    // steady while the handle moves.
    const double delta = (globalX - *m_pressX) / m_strip->trackGeometry().W * editor->duration();
    const std::optional<double> trimStart = editor->timeline().trimStart;
    if (m_isStart) {
        const double value = TimelineGeometry::startHandleValue(trimStart, editor->upper(), delta);
        // Passes the other side's value through unchanged, because setDragged() replaces both.
        m_strip->setDragged(value, m_strip->draggedEnd());
        editor->previewTrim(value);
    } else {
        const double value = TimelineGeometry::endHandleValue(trimStart, editor->upper(), editor->duration(), delta);
        m_strip->setDragged(m_strip->draggedStart(), value);
        editor->previewTrim(value);
    }
}

// Commits straight away from the editor's bounds, without the drag state or a preview, so each
// step is a trim of its own.
void TrimHandle::step(double seconds) {
    ClipEditor* editor = m_strip->editor();
    if (!editor) return;
    if (m_isStart)
        editor->trim(editor->timeline().trimStart.value_or(0) + seconds, std::nullopt);
    else
        editor->trim(std::nullopt, editor->upper() + seconds);
}

void TrimHandle::accessibilityIncrement() { step(0.1); }
void TrimHandle::accessibilityDecrement() { step(-0.1); }

// Readout

TimelineReadout::TimelineReadout(RecordingTimeline* strip, QWidget* parent) : QWidget(parent), m_strip(strip) {
    // The readout lies above the strip and the picture, so it would otherwise swallow presses
    // meant for what is under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    KitAccessibility::manage(this);
}

QSize TimelineReadout::sizeHint() const {
    // The QPointer turns null once the strip is gone, so a late layout or paint request ends here.
    if (!m_strip) return {};
    const QStringList texts = m_strip->readout();
    const QFont font = readoutFont(this);
    const qreal width = monospacedDigitsWidth(font, texts.value(0)) + kReadoutSpacing +
                        monospacedDigitsWidth(font, texts.value(1)) + 2 * kReadoutPadding;
    // toSize() rounds to the nearest, which can lose a fraction: 90.4 becomes 90, and the extra 1
    // makes it 91, so the text still fits.
    return QSizeF(width, kReadoutHeight).toSize() + QSize(1, 0);
}

void TimelineReadout::paintEvent(QPaintEvent*) {
    if (!m_strip) return;
    const QStringList texts = m_strip->readout();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_strip->opacity());
    const QRectF capsule(0, 0, width(), kReadoutHeight);
    painter.fillPath(m_capsule.capsule(capsule), withOpacity(Qt::black, 0.78));
    painter.setFont(readoutFont(this));
    const QRectF text = capsule.adjusted(kReadoutPadding, 0, -kReadoutPadding, 0);
    painter.setPen(Qt::white);
    drawMonospacedDigits(painter, text, texts.value(0), Qt::AlignLeft);
    painter.setPen(withOpacity(Qt::white, 0.75));
    // Measured with the same font and spacing as in sizeHint(); if the two differ, the second text
    // no longer fits the capsule.
    const qreal second = monospacedDigitsWidth(painter.font(), texts.value(0)) + kReadoutSpacing;
    drawMonospacedDigits(painter, text.adjusted(second, 0, 0, 0), texts.value(1), Qt::AlignLeft);
}

}  // namespace glimmet
