/*
 * Draws the island shell and hosts the workspace widget inside it. Clock ticks go through onFrame
 * to the springs, which call back into applyFrame with the frame to show. applyFrame stores that
 * frame, places, masks and shows or hides the child widgets, emits changed regions and schedules a
 * repaint, and paintEvent then draws from the stored frame. While the shell fades, a snapshot
 * stands in for the live content, so it has to be taken before the springs start an entrance or
 * exit.
 */
#include "shell/IslandStageView.h"

#include "kit/ContinuousShapes.h"
#include "kit/TimerFrameClock.h"
#include "shell/IslandBorderView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace glimmet {

namespace {

// Content shows live only when the shell is practically opaque; below that its snapshot is faded instead.
constexpr double kLiveContentOpacity = 0.995;

// Rounds outward so that partly covered pixels are kept: edges at 10.4 and 30.6 become 10 and 31.
QRect outerRect(const QRectF& r) { return r.toAlignedRect(); }

}  // namespace

QColor IslandStageView::tintColor() { return IslandShellBody::tintColor(); }

IslandStageView::IslandStageView(QWidget* rootView, QSizeF initialSize, double initialRadius, bool reduceMotion,
                                 FrameClock* clock, QWidget* parent)
    : QWidget(parent),
      m_clock(clock ? clock : new TimerFrameClock),
      m_hosting(rootView ? rootView : new QWidget),
      m_border(new IslandBorderView(this)),
      m_springs(initialSize, initialRadius, reduceMotion,
                {[this](double header, double dock) {
                     if (m_updateBars) m_updateBars(header, dock);
                 },
                 [this] { m_clock->start(); }, [this] { m_clock->stop(); },
                 [this] { return window() && window()->isVisible(); },
                 [this](const IslandShellFrame& frame) { applyFrame(frame); }}) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    m_hosting->setParent(this);
    m_hosting->setAttribute(Qt::WA_TranslucentBackground);
    // The border became a child before the hosted widget did, so without this the content would be
    // stacked above it.
    m_border->raise();
    connect(m_clock.get(), &FrameClock::frame, this, &IslandStageView::onFrame);
    m_springs.setStageSize(size());
}

// Ticks end before any member goes. The clock is declared before the springs and so outlives them,
// which matters because their hooks use it.
IslandStageView::~IslandStageView() { m_clock->stop(); }

void IslandStageView::setUpdateBars(std::function<void(double, double)> updateBars) {
    m_updateBars = std::move(updateBars);
}

void IslandStageView::setTarget(const IslandLayout& layout, bool animated) {
    syncStageSize();
    m_springs.setTarget(layout, animated);
}

void IslandStageView::syncStageSize() {
    // A hidden widget hears of its size only when shown; the shell must be centred before that.
    if (m_springs.stageSize() != QSizeF(size())) m_springs.setStageSize(size());
}

void IslandStageView::presentAnimated() {
    syncStageSize();
    if (!m_springs.reduceMotion()) takeFadeSnapshot();
    m_springs.present();
}

void IslandStageView::dismissAnimated(std::function<void()> completion) {
    syncStageSize();
    if (!m_springs.reduceMotion()) takeFadeSnapshot();
    m_springs.dismiss(std::move(completion));
    // The region is empty during an exit; asking here publishes that without waiting for the next
    // frame.
    updateInputRegion();
}

void IslandStageView::prepareForPill() {
    if (!m_springs.canPrepareForPill()) return;
    const QPixmap snapshot = m_hosting->grab();
    // A failed grab leaves the live content and the springs as they were, with no cross-fade.
    if (snapshot.isNull()) return;
    m_departing = snapshot;
    m_springs.beginPillCrossFade(QSizeF(m_hosting->size()));
    // The content hides behind its snapshot until the shrinking shell brings it back.
    m_frame.departing = IslandShellFrame::Departing{1, 1};
    // These values bridge the time until the next applyFrame replaces m_frame with what the
    // springs compute.
    m_frame.contentOpacity = 0;
    m_hosting->setVisible(false);
    m_border->setFrame(m_frame, m_departing);
}

void IslandStageView::takeFadeSnapshot() {
    // Content already hidden by a fade keeps its existing snapshot, so reversing the fade midway
    // goes on with the same picture.
    if (m_hosting->isVisible() || m_fadeSnapshot.isNull()) m_fadeSnapshot = m_hosting->grab();
}

void IslandStageView::onFrame() {
    syncStageSize();
    m_springs.tick(m_clock->now());
}

void IslandStageView::applyFrame(const IslandShellFrame& frame) {
    m_frame = frame;
    // A frame without a departing part means the cross-fade is over, so its pixmap is released.
    if (!frame.departing) m_departing = QPixmap();

    const QRectF& shell = frame.shell;
    // The content is laid out again only when its frame is really off.
    const QRectF current(m_hosting->geometry());
    // The widget sits on whole pixels while the springs give fractions. With the content at x 100,
    // a shell at 100.2 causes no new layout, while one at 100.6 moves it to 101.
    if (std::abs(current.x() - shell.x()) > 0.25 || std::abs(current.y() - shell.y()) > 0.25 ||
        std::abs(current.width() - shell.width()) > 0.25 || std::abs(current.height() - shell.height()) > 0.25) {
        m_hosting->setGeometry(shell.toRect());
    }
    // The mask is in the content's own coordinates, hence the origin at (0, 0); the same outline
    // moved to the shell's corner gives the shape on the stage.
    const QPainterPath clip = continuousRoundedRectPath(QRectF(QPointF(0, 0), shell.size()), frame.cornerRadius);
    const QRegion outline(clip.toFillPolygon().toPolygon());
    m_hosting->setMask(outline);
    // A fully transparent shell reports an empty shape, which listeners must expect.
    const QRegion shape = frame.opacity > 0 ? outline.translated(shell.topLeft().toPoint()) : QRegion();
    if (shape != m_shellShape) {
        m_shellShape = shape;
        emit shellShapeChanged(shape);
    }

    const bool live = frame.opacity >= kLiveContentOpacity && frame.contentOpacity > 0;
    m_hosting->setVisible(live);
    // Once the shell is opaque the snapshot is out of date; dropping it makes the next
    // takeFadeSnapshot grab the content afresh.
    if (frame.opacity >= kLiveContentOpacity) m_fadeSnapshot = QPixmap();

    m_border->setGeometry(outerRect(shell));
    // Below this opacity paintEvent strokes the outline itself, so the border view must be off.
    m_border->setVisible(frame.opacity >= kLiveContentOpacity);
    m_border->setFrame(frame, m_departing);
    updateInputRegion();
    // Only the body's old and new place are drawn again, not the whole canvas around it.
    const QRect body = IslandShellBody::bounds(shell);
    update(m_bodyBounds.united(body));
    m_bodyBounds = body;
}

void IslandStageView::updateInputRegion() {
    const QRect region = inputRegion();
    if (region == m_inputRegion) return;
    m_inputRegion = region;
    emit inputRegionChanged(region);
}

QRect IslandStageView::inputRegion() const {
    // The check on opacity also covers an entrance that has barely begun. Otherwise a shell at
    // (100, 50) of 400 by 300 gives (98, 48) of 404 by 304.
    if (m_springs.dismissing() || m_springs.alpha.value <= 0.05) return {};
    return outerRect(m_frame.shell.adjusted(-2, -2, 2, 2));
}

void IslandStageView::resizeEvent(QResizeEvent*) { syncStageSize(); }

void IslandStageView::mousePressEvent(QMouseEvent* event) {
    // The canvas around the shell is not the island's; where the desktop cannot pass clicks on, drop them.
    if (!m_springs.hitTest(event->position())) {
        event->ignore();
        return;
    }
    QWidget::mousePressEvent(event);
}

void IslandStageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shell = m_frame.shell;
    const double opacity = m_frame.opacity;
    if (opacity <= 0) return;

    m_body.paint(painter, shell, m_frame.cornerRadius, opacity);
    if (opacity < kLiveContentOpacity) {
        const QPainterPath shape = continuousRoundedRectPath(shell, m_frame.cornerRadius);
        painter.setClipPath(shape);
        painter.setOpacity(opacity);
        // The snapshot is stretched to the shell's present size, which may differ from the size it
        // was taken at.
        if (!m_fadeSnapshot.isNull()) painter.drawPixmap(shell, m_fadeSnapshot, QRectF(m_fadeSnapshot.rect()));
        painter.setClipping(false);
        // The pen's alpha is 38, and the painter's opacity still multiplies it, so at half opacity
        // the line is drawn at about 19. Insetting the path by half the pen width keeps the line
        // within the shell's edge.
        painter.setPen(QPen(QColor(255, 255, 255, int(0.15 * 255)), 1));
        painter.drawPath(continuousRoundedRectPath(shell.adjusted(0.5, 0.5, -0.5, -0.5), m_frame.cornerRadius));
    }
}

}  // namespace glimmet
