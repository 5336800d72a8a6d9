/*
 * Measures and draws text one character at a time, giving each digit an equal slot. Both functions
 * use the same advances, so a width measured beforehand matches what is drawn in the same font.
 */
#include "kit/KitText.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace glimmet {

namespace {
qreal digitAdvance(const QFontMetricsF& metrics) {
    qreal widest = 0;
    for (char c = '0'; c <= '9'; ++c) widest = std::max(widest, metrics.horizontalAdvance(QChar(c)));
    return widest;
}
}  // namespace

qreal monospacedDigitsWidth(const QFont& font, const QString& text) {
    const QFontMetricsF metrics(font);
    const qreal digit = digitAdvance(metrics);
    qreal width = 0;
    for (const QChar c : text) width += c.isDigit() ? digit : metrics.horizontalAdvance(c);
    return width;
}

void drawMonospacedDigits(QPainter& painter, const QRectF& rect, const QString& text, Qt::Alignment alignment) {
    const QFontMetricsF metrics(painter.font());
    const qreal digit = digitAdvance(metrics);
    const qreal width = monospacedDigitsWidth(painter.font(), text);
    qreal x = rect.left();
    if (alignment & Qt::AlignHCenter) x = rect.center().x() - width / 2;
    if (alignment & Qt::AlignRight) x = rect.right() - width;
    // Centres the span from ascent to descent. With ascent 12 and descent 4 the baseline lies 4
    // below the middle, leaving 8 on either side.
    const qreal baseline = rect.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    for (const QChar c : text) {
        const qreal advance = c.isDigit() ? digit : metrics.horizontalAdvance(c);
        const qreal glyphWidth = metrics.horizontalAdvance(c);
        // A narrow digit sits in the middle of its slot: 6 wide in a slot of 8 starts 1 further
        // right, while x still moves on by 8.
        painter.drawText(QPointF(x + (advance - glyphWidth) / 2, baseline), QString(c));
        x += advance;
    }
}

}  // namespace glimmet
