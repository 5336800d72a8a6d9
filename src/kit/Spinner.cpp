/*
 * Draws a spinner from a time value alone, and a widget that feeds it the time of the shared
 * animator. Showing the widget registers a ticker, each tick stores the time and asks for a
 * repaint, and hiding or destroying the widget removes the ticker.
 */
#include "kit/Spinner.h"

#include "kit/Animator.h"
#include "kit/GlimmetColor.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace glimmet {

// Twelve steps a second, wrapped: 1.3 s gives 15.6, so step 15, which is 3.
int spinnerStep(double time) { return int(std::floor(time * 12)) % 12; }

void paintSpinner(QPainter& painter, const QRectF& rect, double time, const QColor& color) {
    const int lead = spinnerStep(time);
    const QPointF c = rect.center();
    QPen pen(color, 1.6, Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < 12; ++i) {
        // How many steps ago spoke i was the lead; adding 12 keeps it from going negative. With
        // lead 2, spoke 11 has age 3 and opacity 0.79; the oldest, age 11, still has 0.23.
        const int age = (lead - i + 12) % 12;
        pen.setColor(withOpacity(color, 1.0 - age * 0.07));
        painter.setPen(pen);
        // The quarter turn back puts spoke 0 at the top, and since y grows downwards the spokes
        // run clockwise.
        const qreal angle = i * std::numbers::pi / 6 - std::numbers::pi / 2;
        const QPointF dir(std::cos(angle), std::sin(angle));
        painter.drawLine(c + dir * (rect.width() * 0.24), c + dir * (rect.width() * 0.46));
    }
}

SpinnerView::SpinnerView(qreal side, QWidget* parent) : QWidget(parent), m_side(side) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QStringLiteral("Progress"));
    setMinimumSize(int(std::ceil(side)), int(std::ceil(side)));
}

SpinnerView::~SpinnerView() { stop(); }

void SpinnerView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    paintSpinner(painter, QRectF(c.x() - m_side / 2, c.y() - m_side / 2, m_side, m_side), m_time, Qt::white);
}

void SpinnerView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Animator* animator = Animator::shared();
    // A nonzero ticker means one is already registered; without an animator the spinner stands
    // still.
    if (m_ticker || !animator) return;
    m_ticker = animator->addTicker(this, [this](double now) {
        m_time = now;
        update();
    });
}

void SpinnerView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    stop();
}

void SpinnerView::stop() {
    if (!m_ticker) return;
    if (Animator* animator = Animator::shared()) animator->removeTicker(m_ticker);
    // Lets the next show register again, and makes a second stop harmless.
    m_ticker = 0;
}

}  // namespace glimmet
