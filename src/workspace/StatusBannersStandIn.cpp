/*
 * Paints one line of status text in a glass capsule near the bottom of the overlay. Signals from
 * the workspace and the controller just schedule a repaint, and the text is read anew in
 * paintEvent, so no copy is kept here that could go stale.
 */
#include "workspace/StatusBannersStandIn.h"

#include "kit/GlassSurface.h"
#include "kit/KitFont.h"
#include "studio/Studio.h"
#include "workspace/Workspace.h"

#include <QPainter>

namespace glimmet {

StatusBannersStandIn::StatusBannersStandIn(Workspace& workspace, QWidget* parent)
    : QWidget(parent), m_workspace(workspace) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&workspace, &Workspace::changed, this, qOverload<>(&QWidget::update));
    connect(&workspace.studio(), &Studio::toastChanged, this, qOverload<>(&QWidget::update));
    connect(&workspace.studio(), &Studio::infoChanged, this, qOverload<>(&QWidget::update));
}

QString StatusBannersStandIn::text() const {
    const Studio& studio = m_workspace.studio();
    // A toast hides the status line while it lasts; once its text is empty again, the line comes
    // back.
    return studio.toast().isEmpty() ? studio.info() : studio.toast();
}

void StatusBannersStandIn::paintEvent(QPaintEvent*) {
    const QString shown = text();
    if (shown.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = KitFont::font(13, QFont::Medium, this);
    const QFontMetricsF metrics(font);
    // The capsule keeps 16 points free on either side and 14 inside each end: in a 400-point
    // overlay it is at most 368 wide, with the text cut at 340.
    const qreal maxWidth = width() - 32;
    const QString line = metrics.elidedText(shown, Qt::ElideRight, maxWidth - 28);
    const qreal w = std::min(maxWidth, metrics.horizontalAdvance(line) + 28), h = 32;
    // Above the bottom bar's room.
    const QRectF capsule((width() - w) / 2, height() - 64 - h - 10, w, h);
    GlassSurface::paint(painter, capsule, glassColors(std::nullopt), std::nullopt);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(capsule, Qt::AlignCenter, line);
}

}  // namespace glimmet
