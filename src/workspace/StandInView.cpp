/*
 * Paints a title and a few dimmer lines as one block centred in the widget, with the words
 * supplied by subclasses. Each change of the workspace schedules a repaint, and title and lines
 * are asked again during it, so no text is stored here. The workspace is held by reference and
 * must outlive the view.
 */
#include "workspace/StandInView.h"

#include "kit/KitFont.h"
#include "workspace/Workspace.h"

#include <QPainter>

namespace glimmet {

StandInView::StandInView(Workspace& workspace, QWidget* parent) : QWidget(parent), m_workspace(workspace) {
    setAttribute(Qt::WA_TranslucentBackground);
    // QWidget::update is overloaded, so the version without arguments is picked by name.
    connect(&workspace, &Workspace::changed, this, qOverload<>(&QWidget::update));
}

void StandInView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QStringList body = lines();
    const QFont titleFont = KitFont::font(15, QFont::DemiBold, this);
    const QFont bodyFont = KitFont::font(12, QFont::Normal, this);
    const qreal titleHeight = QFontMetricsF(titleFont).height();
    const qreal lineHeight = QFontMetricsF(bodyFont).height() + 2;
    const QRectF area = QRectF(rect()).adjusted(16, 0, -16, 0);
    // With a title 20 high, three lines of 17 and a centre at 100, the block is 71 high and starts
    // at 64.5.
    qreal y = area.center().y() - (titleHeight + body.size() * lineHeight) / 2;

    painter.setFont(titleFont);
    painter.setPen(QColor(255, 255, 255, 230));
    painter.drawText(QRectF(area.left(), y, area.width(), titleHeight), Qt::AlignCenter, title());
    y += titleHeight;
    painter.setFont(bodyFont);
    painter.setPen(QColor(255, 255, 255, 150));
    const QFontMetricsF metrics(bodyFont);
    for (const QString& line : body) {
        // A line too long for the area, which is inset by 16 on both sides, ends in an ellipsis;
        // the title is drawn as it is.
        painter.drawText(QRectF(area.left(), y, area.width(), lineHeight), Qt::AlignCenter,
                         metrics.elidedText(line, Qt::ElideRight, area.width()));
        y += lineHeight;
    }
}

}  // namespace glimmet
