/*
 * Paints the layers over the island's content from the frame it was last given: first the veil,
 * then the departing snapshot, and the border last so that nothing covers it.
 */
#include "shell/IslandBorderView.h"

#include "kit/ContinuousShapes.h"
#include "shell/IslandStageView.h"

#include <QPainter>

namespace glimmet {

IslandBorderView::IslandBorderView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void IslandBorderView::setFrame(const IslandShellFrame& frame, const QPixmap& departing) {
    m_frame = frame;
    m_departing = departing;
    update();
}

void IslandBorderView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds = rect();
    const QPainterPath shape = continuousRoundedRectPath(bounds, m_frame.cornerRadius);

    if (m_frame.contentOpacity < 1) {
        QColor veil = IslandStageView::tintColor();
        // This replaces the tint's own alpha: at content opacity 0.3 the veil covers with 0.7, and
        // at 0 it is opaque.
        veil.setAlphaF(1 - m_frame.contentOpacity);
        painter.fillPath(shape, veil);
    }
    if (m_frame.departing && !m_departing.isNull()) {
        // In logical points, whatever the snapshot's pixel ratio: 400 by 300 at scale 0.5 becomes
        // 200 by 150, centred on the bottom edge.
        const QSizeF size = m_departing.deviceIndependentSize() * m_frame.departing->scale;
        const QRectF target(bounds.width() / 2 - size.width() / 2, bounds.height() - size.height(), size.width(),
                            size.height());
        painter.save();
        painter.setClipPath(shape);
        painter.setOpacity(m_frame.departing->opacity);
        painter.drawPixmap(target, m_departing, QRectF(m_departing.rect()));
        painter.restore();
    }

    painter.setPen(QPen(QColor(255, 255, 255, int(0.15 * 255)), 1));
    painter.setBrush(Qt::NoBrush);
    // The half point inset keeps the one point wide line wholly inside the view.
    painter.drawPath(continuousRoundedRectPath(bounds.adjusted(0.5, 0.5, -0.5, -0.5), m_frame.cornerRadius));
}

}  // namespace glimmet
