/*
 * Keeps two looks, the current one and the one before, and a progress value that runs from 0 to 1
 * between them. setLook swaps the looks and restarts the progress, whose steps trigger repaints;
 * paintLabel then mixes colours and glyphs at that progress.
 */
#include "workspace/TakeCircleButton.h"

#include "kit/ActionButtonLook.h"
#include "kit/Animator.h"
#include "kit/GlimmetColor.h"
#include "kit/GlassSurface.h"
#include "kit/GlimmetIcon.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace glimmet {

TakeCircleButton::TakeCircleButton(QWidget* parent)
    : GlassButtonBase({.disabledOpacity = kActionButtonDisabledOpacity, .tactile = true, .animateHover = false},
                      parent),
      m_change(1, this, Animator::shared()) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&m_change, &AnimatedValue::valueChanged, this, qOverload<>(&QWidget::update));
}

void TakeCircleButton::setLook(GlimmetGlyph glyph, const QColor& ink, std::optional<QColor> tint,
                               const Animation& animation) {
    if (glyph == m_glyph && ink == m_ink && tint == m_tint) return;
    // The blend sets out from the last look asked for, not from the mix on screen: a change made
    // at progress 0.4 starts at that look in full.
    m_fromGlyph = m_glyph;
    m_fromInk = m_ink;
    m_fromTint = m_tint;
    m_glyph = glyph;
    m_ink = ink;
    m_tint = tint;
    m_change.set(0);
    m_change.animateTo(1, animation);
    update();
}

QPainterPath TakeCircleButton::hitShape() const {
    QPainterPath path;
    const QRectF r = rect();
    const qreal side = std::min(r.width(), r.height());
    // The corners take no clicks: in a 60 by 40 rect the circle covers x from 10 to 50.
    path.addEllipse(QRectF(r.center() - QPointF(side, side) / 2, QSizeF(side, side)));
    return path;
}

void TakeCircleButton::paintLabel(QPainter& painter, const QRectF& bounds) {
    // A spring may overshoot; colours stay between the two looks.
    const qreal t = std::clamp(m_change.value(), 0.0, 1.0);
    GlassSurface::paintCircle(painter, bounds, blendGlassColors(glassColors(m_fromTint), glassColors(m_tint), t));
    const QRectF icon(bounds.center() - QPointF(kGlyphSide, kGlyphSide) / 2, QSizeF(kGlyphSide, kGlyphSide));
    const QColor ink = blendColors(m_fromInk, m_ink, t);
    // An unchanged glyph is drawn once. Two half-opaque layers would cover just 75 percent at
    // mid-blend, and the icon would seem to flicker.
    if (m_fromGlyph == m_glyph || t >= 1) return GlimmetIcon::paint(painter, icon, m_glyph, ink);
    // The painter's own opacity is multiplied in and restored: at 0.5 and t 0.25 the glyphs get
    // 0.375 and 0.125.
    const qreal opacity = painter.opacity();
    painter.setOpacity(opacity * (1 - t));
    GlimmetIcon::paint(painter, icon, m_fromGlyph, ink);
    painter.setOpacity(opacity * t);
    GlimmetIcon::paint(painter, icon, m_glyph, ink);
    painter.setOpacity(opacity);
}

}  // namespace glimmet
