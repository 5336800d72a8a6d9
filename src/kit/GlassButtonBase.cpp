/*
 * Gives a button its hover state, opacity and click test, and leaves the drawing to the subclass's
 * `paintLabel`. Enter and leave events go through `setHovered`, which flips the flag at once and
 * sends `m_hover` towards 1 or 0; each value change it signals schedules a repaint, in which the
 * subclass can read `hoverProgress()`. Clicks are tested against `hitShape`, so overriding that
 * moves the clickable area without touching the widget's rectangle.
 */
#include "kit/GlassButtonBase.h"

#include "kit/TactileButtonStyle.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace glimmet {

GlassButtonBase::GlassButtonBase(Options options, QWidget* parent)
    : QAbstractButton(parent), m_options(options), m_disabledOpacity(options.disabledOpacity), m_hover(0, this) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (options.tactile) m_tactile = new TactileButtonStyle(this);
    connect(&m_hover, &AnimatedValue::valueChanged, this, qOverload<>(&QWidget::update));
}

QColor GlassButtonBase::primaryLabelColor() const { return palette().color(QPalette::WindowText); }

void GlassButtonBase::setHovered(bool hovered) {
    if (hovered == m_hovered) return;
    m_hovered = hovered;
    const Animation animation = m_options.animateHover ? Animation::easeOut(0.14) : Animation::none();
    m_hover.animateTo(hovered ? 1 : 0, animation);
    update();
}

QPainterPath GlassButtonBase::hitShape() const {
    QPainterPath path;
    path.addRect(rect());
    return path;
}

void GlassButtonBase::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(drawnOpacity());
    const QRectF bounds = rect();
    // Has to run before `paintLabel`, since painter state affects only what is drawn after it.
    if (m_tactile) m_tactile->apply(painter, bounds);
    paintLabel(painter, bounds);
}

bool GlassButtonBase::hitButton(const QPoint& pos) const {
    // Tests the pixel's centre, not its corner: a click at (0, 0) is looked up at (0.5, 0.5).
    return hitShape().contains(QPointF(pos) + QPointF(0.5, 0.5));
}

void GlassButtonBase::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    setHovered(true);
}

void GlassButtonBase::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    setHovered(false);
}

void GlassButtonBase::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    // `drawnOpacity()` and `primaryLabelColor()` are read while painting, so a change shows only
    // after a repaint.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange) update();
}

}  // namespace glimmet
