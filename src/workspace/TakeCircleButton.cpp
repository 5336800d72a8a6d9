#include "workspace/TakeCircleButton.h"

#include "kit/ActionButtonLook.h"
#include "kit/GlassSurface.h"
#include "kit/GlimmetIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace glimmet {

TakeCircleButton::TakeCircleButton(QWidget* parent)
    : GlassButtonBase({.disabledOpacity = kActionButtonDisabledOpacity, .tactile = true, .animateHover = false},
                      parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TakeCircleButton::setLook(GlimmetGlyph glyph, const QColor& ink, std::optional<QColor> tint) {
    if (glyph == m_glyph && ink == m_ink && tint == m_tint) return;
    m_glyph = glyph;
    m_ink = ink;
    m_tint = tint;
    update();
}

QPainterPath TakeCircleButton::hitShape() const {
    QPainterPath path;
    const QRectF r = rect();
    const qreal side = std::min(r.width(), r.height());
    path.addEllipse(QRectF(r.center() - QPointF(side, side) / 2, QSizeF(side, side)));
    return path;
}

void TakeCircleButton::paintLabel(QPainter& painter, const QRectF& bounds) {
    GlassSurface::paintCircle(painter, bounds, glassColors(m_tint));
    const QRectF icon(bounds.center() - QPointF(kGlyphSide, kGlyphSide) / 2, QSizeF(kGlyphSide, kGlyphSide));
    GlimmetIcon::paint(painter, icon, m_glyph, m_ink);
}

}  // namespace glimmet
