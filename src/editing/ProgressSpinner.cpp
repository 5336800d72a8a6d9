/*
 * Turns eight spokes by moving a brightness step on a timer, which asks the view to repaint; the
 * view must call paint() itself from its own painting.
 */
#include "editing/ProgressSpinner.h"

#include "kit/GlimmetColor.h"
#include "kit/MotionSettings.h"

#include <QPainter>
#include <QTimerEvent>
#include <QWidget>

#include <cmath>

namespace glimmet {

ProgressSpinner::ProgressSpinner(QWidget* view) : QObject(view), m_view(view) {}

void ProgressSpinner::setRunning(bool running) {
    // Reduce motion is read at this call, so a change takes effect at the next one. Repeated calls
    // keep the running timer.
    const bool spin = running && !MotionSettings::reduceMotion();
    if (spin && !m_timer) m_timer = startTimer(83);
    if (!spin && m_timer) {
        killTimer(m_timer);
        m_timer = 0;
    }
}

void ProgressSpinner::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_timer) return QObject::timerEvent(event);
    m_step = (m_step + 1) % 8;
    if (m_view) m_view->update();
}

void ProgressSpinner::paint(QPainter& painter, QPointF center) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(center);
    for (int i = 0; i < 8; ++i) {
        // Steps since the spoke led: at m_step 2, spoke 2 has age 0 (opacity 0.9), spoke 1 age 1
        // (0.8) and spoke 3 age 7 (0.2).
        const int age = (m_step - i + 8) % 8;
        painter.setPen(QPen(withOpacity(Qt::white, 0.9 - age * 0.1), 2.5, Qt::SolidLine, Qt::RoundCap));
        const qreal angle = i * M_PI / 4;
        painter.drawLine(QPointF(std::sin(angle) * 6, -std::cos(angle) * 6),
                         QPointF(std::sin(angle) * 11, -std::cos(angle) * 11));
    }
    painter.restore();
}

}  // namespace glimmet
