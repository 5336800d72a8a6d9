/*
 * Treats the symbol, a gap and one line of text as a single block and places that block around the
 * centre of the rectangle.
 */
#include "kit/ContentUnavailable.h"

#include "kit/GlimmetColor.h"

#include "kit/KitFont.h"
#include "kit/SystemSymbol.h"

#include <QPainter>

namespace glimmet {

void ContentUnavailable::paint(QPainter& painter, const QRectF& rect, const QString& symbol, const QString& title,
                               const QPaintDevice* device) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = KitFont::font(20, QFont::Bold, device);
    const qreal symbolSide = 44, gap = 12;
    const qreal textHeight = QFontMetricsF(font).height();
    // With a text height of 24 the block is 44 + 12 + 24 = 80 high, so it starts 40 above the
    // centre.
    const qreal top = rect.center().y() - (symbolSide + gap + textHeight) / 2;
    SystemSymbol::paint(painter, QRectF(rect.center().x() - symbolSide / 2, top, symbolSide, symbolSide), symbol,
                        symbolSide, QFont::Normal, GlimmetColor::secondaryLabel());
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255, 235));
    painter.drawText(QRectF(rect.left(), top + symbolSide + gap, rect.width(), textHeight), Qt::AlignCenter, title);
    painter.restore();
}

}  // namespace glimmet
