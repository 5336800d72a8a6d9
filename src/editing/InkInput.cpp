/*
 * Turns presses and drags into strokes on an Ink and paints its marks over whatever lies beneath.
 * Marks that no longer change are kept in a settled picture, extended or rebuilt as they change,
 * while the mark being drawn and those from the latest tap on are painted afresh each time. A
 * large rebuild runs in the background and the previous picture stays up until it lands. Frames
 * are requested from the animator only while a tap's tokens are held or narration needs them, so
 * whatever changes those conditions must end in updateSchedule().
 */
#include "editing/InkInput.h"

#include "kit/Animator.h"
#include "platform/Background.h"
#include "store/Ink.h"
#include "store/RasterThread.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace glimmet {

namespace {

// A zero length gives 0 for 0/0 and 1 for a positive value, so a layer without a size still yields
// a place within 0 to 1.
double normalized(double value, double length) {
    const double v = value / length;
    if (std::isnan(v)) return 0;
    return std::min(std::max(v, 0.0), 1.0);
}

}  // namespace

InkInput::InkInput(Ink* ink, QWidget* parent, Animator* animator)
    : QWidget(parent), m_ink(ink), m_animator(animator ? animator : Animator::shared()) {
    // The two anchors are set together: frameDate() adds the animator time passed since one to the
    // other.
    m_dateAnchor = Date::now();
    m_clockAnchor = clockNow();
    if (m_ink) {
        const auto redraw = [this] {
            update();
            updateSchedule();
        };
        connect(m_ink, &Ink::marksChanged, this, redraw);
        connect(m_ink, &Ink::activeMarkIndexChanged, this, redraw);
        connect(m_ink, &Ink::recentTapIndexChanged, this, redraw);
        connect(m_ink, &Ink::recentTapAtChanged, this, redraw);
    }
}

InkInput::~InkInput() {
    // Never leave the ink drawing; the host hears nothing, as it may be going away itself.
    if (m_started && m_ink) m_ink->finish();
    if (m_ticker && m_animator) m_animator->removeTicker(m_ticker);
    // The flag is shared with the background paint, which checks it before each piece and whose
    // result is then dropped.
    if (m_paintCancelled) m_paintCancelled->store(true);
}

void InkInput::setNarrating(bool narrating) {
    if (narrating == m_narrating) return;
    m_narrating = narrating;
    updateSchedule();
}

void InkInput::setPlaybackActive(bool active) {
    if (active == m_playbackActive) return;
    m_playbackActive = active;
    updateSchedule();
}

QPointF InkInput::normalizedLocation(QPointF location, QSizeF size) {
    return {normalized(location.x(), size.width()), normalized(location.y(), size.height())};
}

// Without an animator time stands still, and frameDate() stays at its anchor.
double InkInput::clockNow() const { return m_animator ? m_animator->now() : 0; }

Date InkInput::frameDate() const { return m_dateAnchor.plus(clockNow() - m_clockAnchor); }

InkOverlay InkInput::overlay() const {
    InkOverlay overlay;
    overlay.now = frameDate();
    overlay.reduceMotion = m_animator && m_animator->reduceMotion();
    if (!m_ink) return overlay;
    overlay.marks = m_ink->marks();
    overlay.time = m_ink->now();
    overlay.activeMarkIndex = m_ink->activeMarkIndex();
    overlay.recentTapIndex = m_ink->recentTapIndex();
    overlay.recentTapAt = m_ink->recentTapAt();
    return overlay;
}

void InkInput::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    InkOverlay frame = overlay();
    // A painter that scales or moves by parts of a pixel (a render at another size) gets every mark afresh.
    const QTransform& device = painter.deviceTransform();
    if (device.type() > QTransform::TxTranslate || device.dx() != std::round(device.dx()) ||
        device.dy() != std::round(device.dy())) {
        frame.paint(painter, size());
        return;
    }
    // Everything before the mark being drawn and the latest tap stays as it is from frame to frame.
    qsizetype live = frame.marks.size();
    // With ten marks, mark 9 active and mark 7 the latest tap, live is 7: marks 0 to 6 come from
    // the picture and 7 to 9 are painted now. An index out of range is passed over.
    for (const auto& index : {frame.activeMarkIndex, frame.recentTapIndex})
        if (index && *index >= 0 && *index < live) live = *index;
    std::vector<qsizetype> shown;
    shown.reserve(size_t(live));
    for (qsizetype i = 0; i < live; ++i) {
        // The points each settled mark shows now: a timed ink's marks come and go with its clock.
        const ClipTimeline::Mark& mark = frame.marks.at(i);
        // An ended mark counts 0 points, as does a mark of several samples until two of them are
        // due. The picture goes stale only when one of these counts changes, not with each tick of
        // the clock.
        qsizetype n = 0;
        if (!mark.end || *mark.end > frame.time) {
            while (n < mark.samples.size() && mark.samples.at(n).time <= frame.time) ++n;
            if (mark.samples.size() > 1 && n < 2) n = 0;
        }
        shown.push_back(n);
    }
    Settled wanted{frame.marks.first(live), std::move(shown), size(), devicePixelRatioF(), {}};
    // A paint already under way for the same marks is left to finish; starting again on each frame
    // would cancel it every time.
    if (!(m_settled && m_settled->sameAs(wanted)) && !(m_painting && m_painting->sameAs(wanted)))
        settle(std::move(wanted), frame);
    if (m_settled && !m_settled->picture.isNull()) painter.drawImage(QPointF(), m_settled->picture);
    frame.first = live;
    frame.paint(painter, size());
}

// Compares what the picture was made from and not the picture, which is still null in a wanted or
// unfinished one.
bool InkInput::Settled::sameAs(const Settled& other) const {
    return size == other.size && ratio == other.ratio && shown == other.shown && marks == other.marks;
}

namespace {

// `overlay`'s marks from its first on, painted over a copy of `base` (a transparent picture when null) in
// pieces, so that a cancelled paint stops between them; a null picture once cancelled.
QImage paintSettled(const QImage& base, const InkOverlay& overlay, QSizeF size, qreal ratio,
                    const std::atomic_bool* cancelled) {
    // Small enough that a paint cancelled as the layer goes ends within a few milliseconds.
    constexpr qsizetype kPiece = 100;
    QImage picture = base.copy();
    if (picture.isNull()) {
        picture = QImage((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
    }
    picture.setDevicePixelRatio(ratio);
    QPainter layer(&picture);
    // A settled mark looks the same wherever it stands in the list: no active mark, no bloom.
    InkOverlay piece = overlay;
    piece.first = 0;
    // From a first of 250 with 480 marks the pieces are 250–349, 350–449 and 450–479. Each piece
    // is a list of its own, hence its first of 0.
    for (qsizetype from = overlay.first; from < overlay.marks.size(); from += kPiece) {
        if (cancelled && cancelled->load()) return {};
        piece.marks = overlay.marks.mid(from, kPiece);
        piece.paint(layer, size);
    }
    layer.end();
    return picture;
}

}  // namespace

// Replaces the settled picture in one of three ways: it keeps the old one when no added mark shows
// a point, paints a few added marks at once, or hands many to the background. A paint still under
// way is cancelled first, as its marks are out of date.
void InkInput::settle(Settled wanted, const InkOverlay& frame) {
    if (m_paintCancelled) m_paintCancelled->store(true);
    m_paintCancelled.reset();
    m_painting.reset();
    // Marks added after those of the picture on screen go on over a copy of it.
    qsizetype from = 0;
    QImage base;
    if (m_settled && m_settled->size == wanted.size && m_settled->ratio == wanted.ratio) {
        const qsizetype n = m_settled->marks.size();
        // With 40 marks settled and 43 wanted, only the last 3 are painted if the first 40 and
        // their counts are unchanged. A mark removed or altered among them means painting from 0.
        // The size test comes first because std::equal would otherwise read past the shorter
        // wanted list.
        if (n <= wanted.marks.size() &&
            std::equal(m_settled->marks.cbegin(), m_settled->marks.cend(), wanted.marks.cbegin()) &&
            std::equal(m_settled->shown.cbegin(), m_settled->shown.cend(), wanted.shown.cbegin())) {
            from = n;
            base = m_settled->picture;
        }
    }
    if (std::none_of(wanted.shown.cbegin() + from, wanted.shown.cend(), [](qsizetype n) { return n > 0; })) {
        wanted.picture = base;
        m_settled = std::move(wanted);
        return;
    }
    InkOverlay settled = frame;
    settled.marks = wanted.marks;
    settled.activeMarkIndex.reset();
    settled.recentTapIndex.reset();
    settled.first = from;
    // Counts only the marks to add, so a long ink that grows by one is still painted here.
    if (wanted.marks.size() - from < kPaintInline) {
        wanted.picture = paintSettled(base, settled, wanted.size, wanted.ratio, nullptr);
        m_settled = std::move(wanted);
        return;
    }
    auto cancelled = std::make_shared<std::atomic_bool>(false);
    m_paintCancelled = cancelled;
    // Recorded without a picture, so paintEvent() can tell that these marks are on their way.
    m_painting = Settled{wanted.marks, wanted.shown, wanted.size, wanted.ratio, {}};
    QPointer<InkInput> weak(this);
    const QSizeF size = wanted.size;
    const qreal ratio = wanted.ratio;
    runInBackground(
        [base, settled, size, ratio, cancelled] {
            QImage picture;
            paintOnRasterThread([&] { picture = paintSettled(base, settled, size, ratio, cancelled.get()); });
            return picture;
        },
        [weak, cancelled, wanted = std::move(wanted)](QImage picture) mutable {
            // After a cancel, m_painting and m_paintCancelled may belong to a newer paint, so
            // neither is touched.
            if (cancelled->load() || !weak) return;
            wanted.picture = std::move(picture);
            weak->m_settled = std::move(wanted);
            weak->m_painting.reset();
            weak->m_paintCancelled.reset();
            weak->update();
        });
}

void InkInput::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_started) {
        event->ignore();
        return;
    }
    // The stroke begins on the press itself; with no movement yet, it stays a tap.
    m_pressLocation = event->position();
    gestureChanged(event->position());
}

void InkInput::mouseMoveEvent(QMouseEvent* event) {
    if (m_started) gestureChanged(event->position());
}

void InkInput::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_started) return;
    gestureEnded();
}

void InkInput::gestureChanged(QPointF location) {
    if (!m_ink) return;
    if (!m_started) {
        // The host hears of the stroke before the ink has its first point.
        emit began();
        m_ink->begin(normalizedLocation(m_pressLocation, size()));
        m_started = true;
    }
    const QPointF translation = location - m_pressLocation;
    // Movement below the threshold adds no point, so a shaky tap remains a tap. Once past it the
    // stroke stays a drag, even when the pointer returns to where it was pressed.
    if (std::hypot(translation.x(), translation.y()) >= kDragThreshold || m_dragging) {
        m_dragging = true;
        m_ink->extend(normalizedLocation(location, size()));
    }
}

void InkInput::gestureEnded() {
    const bool tap = !m_dragging;
    if (m_ink) m_ink->finish();
    if (tap) {
        // A later tap puts its own token in place of this one, so the older task can no longer
        // clear the newer tap.
        const QUuid token = QUuid::createUuid();
        m_bloomToken = token;
        if (m_narrating) m_tapExpiryToken = token;
        m_dateAnchor = Date::now();
        m_clockAnchor = clockNow();
        m_tapTasks.append({token, m_clockAnchor, m_narrating, false});
        updateSchedule();
    }
    // Cleared before the host hears of it, so a host that hides the layer in its reply finds no gesture left.
    m_started = false;
    m_dragging = false;
    emit changed();
}

void InkInput::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    leave();
}

// Ends a stroke without a release, and leaves no tap task behind. The flags are cleared before the
// signal, so a second call, or the destructor, finds nothing to finish. The host is told only when
// the ink has a playhead.
void InkInput::leave() {
    if (!m_started) return;
    m_started = false;
    m_dragging = false;
    if (m_ink) {
        m_ink->finish();
        if (m_ink->playhead()) emit changed();
    }
}

void InkInput::onFrame() {
    // Runs first because it may drop the last token, which lets updateSchedule() stop the ticker
    // in this same frame.
    runTapTasks();
    update();
    updateSchedule();
}

// Each task passes two stages timed from its tap: the bloom ends, then, for a tap made while
// narrating, its expiry token is released after a further kTapExpirySeconds. A late frame can
// complete both in one pass.
void InkInput::runTapTasks() {
    const double now = clockNow();
    for (TapTask& task : m_tapTasks) {
        if (!task.bloomDone && now - task.at >= kBloomTokenSeconds) {
            task.bloomDone = true;
            if (m_bloomToken == task.token) {
                m_bloomToken.reset();
                if (m_ink && m_ink->recentTapAt() && frameDate().secondsSince(*m_ink->recentTapAt()) >= kForgetTapAge) {
                    m_ink->setRecentTapIndex(std::nullopt);
                    m_ink->setRecentTapAt(std::nullopt);
                }
            }
        }
        if (task.bloomDone && task.narrating && now - task.at >= kBloomTokenSeconds + kTapExpirySeconds) {
            if (m_tapExpiryToken == task.token) m_tapExpiryToken.reset();
            task.narrating = false;
        }
    }
    // A task whose token is held by neither token any more can change nothing.
    m_tapTasks.removeIf([this](const TapTask& task) {
        // After two quick taps while narrating, the second holds both tokens and the first task
        // goes at the next frame. If only the first was narrating, it still holds the expiry token
        // and stays until that runs out.
        const bool waiting = !task.bloomDone || task.narrating;
        return !waiting || (m_bloomToken != task.token && m_tapExpiryToken != task.token);
    });
}

// A held token asks for frames even without narration. Otherwise they are needed only while
// narrating, with a mark being drawn or with playback running over existing marks.
bool InkInput::wantsFrames() const {
    if (m_bloomToken || m_tapExpiryToken) return true;
    if (!m_narrating || !m_ink) return false;
    if (m_ink->activeMarkIndex()) return true;
    return m_playbackActive && !m_ink->marks().isEmpty();
}

void InkInput::updateSchedule() {
    if (!m_animator) return;
    const bool wants = wantsFrames();
    if (wants && !m_ticker) {
        m_ticker = m_animator->addTicker(this, [this](double) { onFrame(); });
    } else if (!wants && m_ticker) {
        const int ticker = m_ticker;
        // Zero means no ticker; it is set before the removal, so the member never names a ticker
        // already removed.
        m_ticker = 0;
        m_animator->removeTicker(ticker);
    }
}

}  // namespace glimmet
