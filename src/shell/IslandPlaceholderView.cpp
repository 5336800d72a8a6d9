/*
 * Paints the island's text straight onto the widget: the name at the top, the status below it and
 * the shortcut hint at the bottom. The studio's signals only ask for a repaint, and the texts are
 * read from it afresh each time, so none is kept here. The first show also reports the layout to
 * the studio.
 */
#include "shell/IslandPlaceholderView.h"

#include "studio/Studio.h"

#include <QContextMenuEvent>
#include <QPainter>

namespace glimmet {

IslandPlaceholderView::IslandPlaceholderView(Studio& studio, std::function<void(const QPoint&)> showMenu,
                                             QWidget* parent)
    : QWidget(parent), m_studio(studio), m_showMenu(std::move(showMenu)) {
    setAttribute(Qt::WA_TranslucentBackground);
    // The signals share one type, so a single loop can connect them; qOverload picks the update
    // that takes no arguments.
    for (auto changed :
         {&Studio::infoChanged, &Studio::sourcesChanged, &Studio::chordChanged, &Studio::shortcutIssueChanged})
        connect(&studio, changed, this, qOverload<>(&QWidget::update));
}

QString IslandPlaceholderView::statusText() const {
    if (!m_studio.info().isEmpty()) return m_studio.info();
    if (!m_studio.shortcutIssue().isEmpty()) return m_studio.shortcutIssue();
    return m_studio.phone().message();
}

void IslandPlaceholderView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show of this view reports the layout; later ones leave the studio's geometry
    // alone.
    if (m_reported) return;
    m_reported = true;
    m_studio.updateIslandGeometry(layout());
}

void IslandPlaceholderView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(24, 24, -24, -24);

    QFont title = font();
    title.setPixelSize(26);
    title.setWeight(QFont::DemiBold);
    painter.setFont(title);
    painter.setPen(Qt::white);
    painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("Glimmet"));

    QFont body = font();
    body.setPixelSize(14);
    painter.setFont(body);
    painter.setPen(QColor(255, 255, 255, 200));
    // Starting 64 pixels down keeps the status clear of the 26 pixel title.
    painter.drawText(area.adjusted(0, 64, 0, 0), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, statusText());

    painter.setPen(QColor(255, 255, 255, 140));
    painter.drawText(area, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap,
                     m_studio.chord().label + QStringLiteral(" shows and hides Glimmet"));
}

void IslandPlaceholderView::contextMenuEvent(QContextMenuEvent* event) {
    if (m_showMenu) m_showMenu(event->globalPos());
}

}  // namespace glimmet
