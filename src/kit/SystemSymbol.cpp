#include "kit/SystemSymbol.h"

#include <QPainter>

namespace glimmet {

std::optional<QPainterPath> SystemSymbol::path(const QString& name) {
    QPainterPath p;
    if (name == QLatin1String("return")) {
        // A hooked arrow: down from the upper right, then left to an arrowhead.
        p.moveTo(19.5, 4.5);
        p.lineTo(19.5, 12.5);
        p.quadTo(19.5, 15.5, 16.5, 15.5);
        p.lineTo(4.5, 15.5);
        p.moveTo(9.5, 10.5);
        p.lineTo(4.5, 15.5);
        p.lineTo(9.5, 20.5);
        return p;
    }
    if (name == QLatin1String("shift")) {
        // The outlined upward arrow of the shift key.
        p.moveTo(12, 3);
        p.lineTo(21, 12.5);
        p.lineTo(16, 12.5);
        p.lineTo(16, 20.5);
        p.lineTo(8, 20.5);
        p.lineTo(8, 12.5);
        p.lineTo(3, 12.5);
        p.closeSubpath();
        return p;
    }
    if (name == QLatin1String("delete.left")) {
        // A tag pointing left with a cross inside.
        p.moveTo(8.5, 5);
        p.lineTo(19.5, 5);
        p.quadTo(22, 5, 22, 7.5);
        p.lineTo(22, 16.5);
        p.quadTo(22, 19, 19.5, 19);
        p.lineTo(8.5, 19);
        p.lineTo(2, 12);
        p.closeSubpath();
        p.moveTo(11.5, 9);
        p.lineTo(17.5, 15);
        p.moveTo(17.5, 9);
        p.lineTo(11.5, 15);
        return p;
    }
    if (name == QLatin1String("checkmark")) {
        p.moveTo(5, 12.5);
        p.lineTo(10, 17.5);
        p.lineTo(19.5, 6.5);
        return p;
    }
    if (name == QLatin1String("chevron.up.chevron.down")) {
        p.moveTo(7.5, 9.5);
        p.lineTo(12, 5);
        p.lineTo(16.5, 9.5);
        p.moveTo(7.5, 14.5);
        p.lineTo(12, 19);
        p.lineTo(16.5, 14.5);
        return p;
    }
    if (name == QLatin1String("photo.badge.exclamationmark")) {
        // A picture frame with a mountain line, open at the lower right where a round badge holds "!".
        p.moveTo(12.5, 17.5);
        p.lineTo(4.5, 17.5);
        p.quadTo(2.5, 17.5, 2.5, 15.5);
        p.lineTo(2.5, 6);
        p.quadTo(2.5, 4, 4.5, 4);
        p.lineTo(16, 4);
        p.quadTo(18, 4, 18, 6);
        p.lineTo(18, 11.5);
        p.moveTo(2.5, 14.5);
        p.lineTo(7, 10);
        p.lineTo(10.5, 13.5);
        p.lineTo(12.5, 11.5);
        p.addEllipse(QPointF(18, 17.5), 4.5, 4.5);
        p.moveTo(18, 15.2);
        p.lineTo(18, 17.6);
        p.moveTo(18, 19.8);
        p.lineTo(18, 19.9);
        return p;
    }
    if (name == QLatin1String("film")) {
        // A strip of film: a frame with a row of perforations down each side and one picture between.
        p.addRoundedRect(QRectF(3.5, 3, 17, 18), 2.5, 2.5);
        p.moveTo(7.5, 3);
        p.lineTo(7.5, 21);
        p.moveTo(16.5, 3);
        p.lineTo(16.5, 21);
        p.moveTo(7.5, 12);
        p.lineTo(16.5, 12);
        for (const qreal y : {7.0, 12.0, 17.0}) {
            p.moveTo(3.5, y);
            p.lineTo(7.5, y);
            p.moveTo(16.5, y);
            p.lineTo(20.5, y);
        }
        return p;
    }
    if (name == QLatin1String("exclamationmark.triangle.fill")) {
        // A solid triangle with the mark cut out of it.
        p.setFillRule(Qt::OddEvenFill);
        p.moveTo(10.3, 3.5);
        p.quadTo(12, 0.8, 13.7, 3.5);
        p.lineTo(22.2, 18.3);
        p.quadTo(23.6, 21, 20.6, 21);
        p.lineTo(3.4, 21);
        p.quadTo(0.4, 21, 1.8, 18.3);
        p.closeSubpath();
        p.addRoundedRect(QRectF(10.8, 8, 2.4, 7.6), 1.2, 1.2);
        p.addEllipse(QPointF(12, 18), 1.35, 1.35);
        return p;
    }
    return std::nullopt;
}

bool SystemSymbol::isFilled(const QString& name) { return name.endsWith(QLatin1String(".fill")); }

qreal SystemSymbol::strokeWidth(qreal pointSize, QFont::Weight weight) {
    // Grid units of stroke per weight, close to the symbol font's own weights.
    const qreal units = weight >= QFont::Bold ? 2.9 : weight >= QFont::DemiBold ? 2.5 : 2.1;
    return units * pointSize / 24;
}

void SystemSymbol::paint(QPainter& painter, const QRectF& rect, const QString& name, qreal pointSize,
                         QFont::Weight weight, const QColor& color) {
    const auto grid = path(name);
    if (!grid || pointSize <= 0) return;
    const qreal s = pointSize / 24;
    QTransform transform;
    transform.translate(rect.center().x() - 12 * s, rect.center().y() - 12 * s);
    transform.scale(s, s);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (isFilled(name))
        painter.fillPath(transform.map(*grid), color);
    else
        painter.strokePath(transform.map(*grid),
                           QPen(color, strokeWidth(pointSize, weight), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.restore();
}

}  // namespace glimmet
