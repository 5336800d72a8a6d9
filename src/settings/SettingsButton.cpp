/*
 * Draws its own capsule and title while leaving clicks and keyboard handling to QPushButton. Hover
 * arrives through event(), which stores it and repaints; the pressed and enabled states are read
 * from the base class while painting. Font, padding and height come from one set of measures.
 */
#include "settings/SettingsButton.h"

#include "kit/ActionButtonLook.h"
#include "kit/ContinuousShapes.h"
#include "kit/GlimmetColor.h"
#include "kit/KitFont.h"
#include "settings/SettingsStyle.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace glimmet {

namespace {

const ActionButtonMeasures kMeasures = actionButtonMeasures(true, false);

}  // namespace

SettingsButton::SettingsButton(const QString& title, bool destructive, QWidget* parent)
    // A lone & would turn into a mnemonic underline.
    : QPushButton(QString(title).replace(u'&', QStringLiteral("&&")), parent), m_destructive(destructive) {
    setFont(KitFont::font(kMeasures.titleFontSize, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Makes Qt send the hover events that event() relies on.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
}

// Undoes the doubling from the constructor before measuring, so "A && B" is as wide as the "A & B"
// on screen.
QSize SettingsButton::sizeHint() const {
    const qreal text = QFontMetricsF(font()).horizontalAdvance(
        QString(this->text()).replace(QStringLiteral("&&"), QStringLiteral("&")));
    return QSize(int(std::ceil(text + 2 * kMeasures.horizontalPadding)), int(std::ceil(kMeasures.height)));
}

// The tints add up: hovered and pressed gives 0.1 + 0.04 + 0.08 = 0.22 in dark and 0.05 + 0.03 +
// 0.06 = 0.14 in light.
void SettingsButton::paintCapsule(QPainter& painter, const QRectF& rect, const QPalette& palette, bool hovered,
                                  bool pressed) {
    const SettingsScheme scheme = settingsScheme(palette);
    const bool dark = scheme == SettingsScheme::dark;
    const QColor primary = SettingsStyle::primary(scheme);
    qreal fill = dark ? 0.1 : 0.05;
    if (hovered) fill += dark ? 0.04 : 0.03;
    if (pressed) fill += dark ? 0.08 : 0.06;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = surfaceShapePath(rect, std::nullopt);
    if (!dark) painter.fillPath(shape, Qt::white);
    painter.fillPath(shape, withOpacity(primary, fill));
    painter.setPen(QPen(withOpacity(primary, dark ? 0.16 : 0.12), 0.75));
    // Insetting by half the pen width of 0.75 keeps the stroke inside the filled shape.
    painter.drawPath(insetSurfaceShapePath(rect, std::nullopt, 0.375));
    painter.restore();
}

void SettingsButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so it dims the capsule and the title alike.
    if (!isEnabled()) painter.setOpacity(kActionButtonDisabledOpacity);
    paintCapsule(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), palette(), m_hovered, isDown());
    painter.setFont(font());
    painter.setPen(m_destructive ? GlimmetColor::red() : SettingsStyle::primary(settingsScheme(palette())));
    // TextShowMnemonic is what turns the doubled && back into a single &.
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextSingleLine, text());
}

bool SettingsButton::event(QEvent* event) {
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
        m_hovered = event->type() == QEvent::HoverEnter;
        update();
    }
    return QPushButton::event(event);
}

// The button has no parent yet; the caller owns it until a layout or parent widget takes it.
QPushButton* smallSettingsButton(const QString& title, bool destructive) {
    return new SettingsButton(title, destructive);
}

}  // namespace glimmet
