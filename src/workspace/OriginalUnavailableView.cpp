#include "workspace/OriginalUnavailableView.h"

#include "kit/KitFont.h"
#include "kit/SystemSymbol.h"

#include <QPainter>

namespace glimmet {

OriginalUnavailableView::OriginalUnavailableView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(kTitle);
}

void OriginalUnavailableView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = KitFont::font(20, QFont::Bold, this);
    const qreal symbolSide = 44, gap = 12;
    const qreal textHeight = QFontMetricsF(font).height();
    const qreal top = height() / 2.0 - (symbolSide + gap + textHeight) / 2;
    SystemSymbol::paint(painter, QRectF(width() / 2.0 - symbolSide / 2, top, symbolSide, symbolSide), kSymbol,
                        symbolSide, QFont::Normal, QColor(255, 255, 255, 140));
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255, 235));
    painter.drawText(QRectF(0, top + symbolSide + gap, width(), textHeight), Qt::AlignCenter, kTitle);
}

}  // namespace glimmet
