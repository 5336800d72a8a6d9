#include "kit/Spinner.h"

#include "kit/GlimmetColor.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace glimmet {

void paintSpinner(QPainter& painter, const QRectF& rect, double time, const QColor& color) {
    const int lead = int(std::floor(time * 12)) % 12;
    const QPointF c = rect.center();
    QPen pen(color, 1.6, Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < 12; ++i) {
        const int age = (lead - i + 12) % 12;
        pen.setColor(withOpacity(color, 1.0 - age * 0.07));
        painter.setPen(pen);
        const qreal angle = i * std::numbers::pi / 6 - std::numbers::pi / 2;
        const QPointF dir(std::cos(angle), std::sin(angle));
        painter.drawLine(c + dir * (rect.width() * 0.24), c + dir * (rect.width() * 0.46));
    }
}

}  // namespace glimmet
