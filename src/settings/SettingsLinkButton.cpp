/*
 * Draws a line of text as a clickable link on top of QAbstractButton, which supplies the clicks
 * and the pressed state. Colour and underline are derived afresh at each paint, so entering and
 * leaving only need to ask for a repaint.
 */
#include "settings/SettingsLinkButton.h"

#include "kit/GlimmetColor.h"
#include "settings/SettingsStyle.h"

#include <QPainter>

namespace glimmet {

SettingsLinkButton::SettingsLinkButton(const QString& title, QWidget* parent) : QAbstractButton(parent) {
    setText(title);
    setFont(SettingsStyle::body());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SettingsLinkButton::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 2, metrics.height() + 2};
}

QColor SettingsLinkButton::color() const {
    QColor link = SettingsStyle::link(settingsScheme(palette()));
    // A factor of 130 divides the brightness by 1.3 while pressed.
    if (isDown()) link = link.darker(130);
    if (!isEnabled()) link.setAlphaF(0.4f);
    return link;
}

void SettingsLinkButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The underline goes on a copy, so hovering leaves the widget's font, and with it the size
    // hint, unchanged.
    QFont look = font();
    look.setUnderline(underMouse());
    painter.setFont(look);
    painter.setPen(color());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
    // Only a keyboard user needs the ring; a click or the window's first focus shows none.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        painter.setPen(QPen(withOpacity(SettingsStyle::link(settingsScheme(palette())), 0.5), 1));
        // A one-pixel outline reaches one past the rectangle's size, so the ring is drawn one
        // smaller to stay inside.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void SettingsLinkButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    update();
}

void SettingsLinkButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    update();
}

}  // namespace glimmet
