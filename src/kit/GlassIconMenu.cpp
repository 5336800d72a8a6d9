/*
 * Shows a round glass button that pops up a menu below itself when clicked. The clicked signal
 * leads to popUp, which opens whichever menu m_menu points to at that moment. The painted disc and
 * the hit shape are both centred circles of diameter m_size, so they keep matching if a layout
 * makes the widget larger.
 */
#include "kit/GlassIconMenu.h"

#include "kit/ContinuousShapes.h"
#include "kit/DestructiveMenuStyle.h"
#include "kit/GlassSurface.h"
#include "kit/GlimmetColor.h"
#include "kit/GlimmetIcon.h"

#include <QMenu>
#include <QPainterPath>

#include <cmath>

namespace glimmet {

namespace {
QRectF centredSquare(const QRectF& bounds, qreal side) {
    return QRectF(bounds.center().x() - side / 2, bounds.center().y() - side / 2, side, side);
}
}  // namespace

GlassIconMenu::GlassIconMenu(const QString& title, GlimmetGlyph glyph, qreal size, QWidget* parent)
    : GlassButtonBase({.disabledOpacity = 1, .tactile = false, .animateHover = false}, parent),
      m_title(title),
      m_glyph(glyph),
      m_size(size),
      m_ownMenu(new QMenu(this)),
      m_menu(m_ownMenu) {
    setAccessibleName(m_title);
    DestructiveMenuStyle::install(m_ownMenu);
    connect(this, &QAbstractButton::clicked, this, &GlassIconMenu::popUp);
}

QColor GlassIconMenu::labelColor() { return withOpacity(Qt::white, 0.92); }

QSize GlassIconMenu::sizeHint() const {
    // Rounds up so that a fractional diameter still fits: 30.5 gives a 31 × 31 widget.
    const int side = int(std::ceil(m_size));
    return QSize(side, side);
}

QPainterPath GlassIconMenu::hitShape() const {
    QPainterPath path;
    path.addEllipse(centredSquare(rect(), m_size));
    return path;
}

void GlassIconMenu::paintLabel(QPainter& painter, const QRectF& bounds) {
    const QRectF frame = centredSquare(bounds, m_size);
    const std::optional<QColor> tint = isHovered() ? std::optional(withOpacity(Qt::white, 0.12)) : std::nullopt;
    GlassSurface::paintCircle(painter, frame, glassColors(tint));
    GlimmetIcon::paint(painter, centredSquare(bounds, 18), m_glyph, labelColor());
}

// Null switches back to the button's own menu, which stays its child throughout.
void GlassIconMenu::setMenu(QMenu* menu) { m_menu = menu ? menu : m_ownMenu; }

void GlassIconMenu::popUp() {
    // A menu set from outside may have been destroyed since; the QPointer then reads null and the
    // click does nothing.
    if (!m_menu || m_menu->isEmpty()) return;
    m_menu->popup(mapToGlobal(QPoint(0, height())));
}

}  // namespace glimmet
