/*
 * Draws a glass icon button whose size, shape and click area all come from one source,
 * `currentLayout()`, worked out anew from the size, icon and badge count on each call. Setters
 * ignore an unchanged value; those that can alter the layout go through `relayout()`, while tint
 * and active state only repaint. Painting goes from back to front: surface, icon, then badge, all
 * placed relative to `contentRect`, which `hitShape` uses too, so clicks follow the drawn capsule.
 */
#include "kit/GlassIconButton.h"

#include "kit/ContinuousShapes.h"
#include "kit/GlassSurface.h"
#include "kit/GlimmetColor.h"
#include "kit/GlimmetIcon.h"
#include "kit/KitFont.h"
#include "kit/KitText.h"
#include "kit/SystemSymbol.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace glimmet {

namespace {
QFont badgeFont(const QPaintDevice* device) { return KitFont::font(11, QFont::Bold, device); }
}  // namespace

// `m_stopness` starts at its end value, 1 for `stop` and 0 for another glyph or none, so the first
// paint shows a finished shape with no morph.
GlassIconButton::GlassIconButton(const QString& title, std::optional<GlimmetGlyph> glyph,
                                 std::optional<QString> systemImage, std::optional<QColor> tint, bool active,
                                 qreal size, int badgeCount, QWidget* parent)
    : GlassButtonBase({.disabledOpacity = 0.34, .tactile = true, .animateHover = true}, parent),
      m_title(title),
      m_glyph(glyph),
      m_systemImage(std::move(systemImage)),
      m_tint(tint),
      m_active(active),
      m_size(size),
      m_badgeCount(badgeCount),
      m_stopness(glyph == GlimmetGlyph::stop ? 1 : 0, this) {
    setAccessibleName(iconButtonAccessibleName(m_title, m_badgeCount));
    connect(&m_stopness, &AnimatedValue::valueChanged, this, qOverload<>(&QWidget::update));
    relayout();
}

void GlassIconButton::setGlyph(std::optional<GlimmetGlyph> glyph, const Animation& animation) {
    if (glyph == m_glyph) return;
    // Needs both the old and the new glyph, so it must run before `m_glyph` is overwritten.
    followGlyphChange(m_stopness, m_glyph, glyph, animation);
    m_glyph = glyph;
    relayout();
}

void GlassIconButton::setSystemImage(std::optional<QString> name) {
    if (name == m_systemImage) return;
    m_systemImage = std::move(name);
    relayout();
}

void GlassIconButton::setTint(std::optional<QColor> tint) {
    if (tint == m_tint) return;
    m_tint = tint;
    update();
}

void GlassIconButton::setActive(bool active) {
    if (active == m_active) return;
    m_active = active;
    update();
    emit activeChanged();
}

void GlassIconButton::setBadgeCount(int count) {
    if (count == m_badgeCount) return;
    m_badgeCount = count;
    // The accessible name is built from the count as well as the title, so it has to be renewed
    // here.
    setAccessibleName(iconButtonAccessibleName(m_title, m_badgeCount));
    relayout();
    emit badgeCountChanged();
}

bool GlassIconButton::hasIcon() const { return m_glyph.has_value() || m_systemImage.has_value(); }

IconButtonLayout GlassIconButton::currentLayout() const {
    // Text is measured only for a count of 1 or more; zero or a negative count passes a width of
    // 0.
    const qreal textWidth = m_badgeCount >= 1 ? monospacedDigitsWidth(badgeFont(this), badgeText(m_badgeCount)) : 0;
    return iconButtonLayout(m_size, hasIcon(), m_badgeCount, textWidth);
}

QSize GlassIconButton::sizeHint() const {
    const QSizeF size = currentLayout().size;
    // Rounds up so a fractional layout is not cut off: a width of 30.2 asks for 31.
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

void GlassIconButton::relayout() {
    updateGeometry();
    update();
}

QRectF GlassIconButton::contentRect(const IconButtonLayout& layout) const {
    const QRectF bounds = rect();
    // Centres the exact layout size in the widget, sharing out what rounding added: 30.2 in a
    // width of 31 starts at 0.4.
    return QRectF(bounds.center().x() - layout.size.width() / 2, bounds.center().y() - layout.size.height() / 2,
                  layout.size.width(), layout.size.height());
}

QPainterPath GlassIconButton::hitShape() const {
    const IconButtonLayout layout = currentLayout();
    return capsulePath(contentRect(layout));
}

void GlassIconButton::paintLabel(QPainter& painter, const QRectF&) {
    const IconButtonLayout layout = currentLayout();
    const QRectF content = contentRect(layout);
    // Both end states are worked out and mixed by the hover progress, so the surface fades between
    // them instead of switching when the pointer enters.
    const GlassColors away = glassColors(iconButtonSurfaceTint(m_active, false, m_tint));
    const GlassColors over = glassColors(iconButtonSurfaceTint(m_active, true, m_tint));
    const GlassColors colors = blendGlassColors(away, over, hoverProgress());
    if (layout.capsule)
        GlassSurface::paint(painter, content, colors, std::nullopt);
    else
        GlassSurface::paintCircle(painter, content, colors);

    const QColor ink = iconButtonIconColor(m_active, m_tint, primaryLabelColor());
    const QRectF icon = layout.icon.translated(content.topLeft());
    // A glyph wins over a system image when both are set. `record` and `stop` share one drawing
    // steered by `m_stopness`, which lets a change between them show the stages in between; other
    // glyphs ignore that value.
    if (m_glyph) {
        if (isRecordOrStop(*m_glyph))
            GlimmetIcon::paintRecordStop(painter, icon, m_stopness.value(), ink);
        else
            GlimmetIcon::paint(painter, icon, *m_glyph, ink);
    } else if (m_systemImage) {
        // The symbol is asked for 2 smaller than its box, so a 16 wide icon passes 14.
        SystemSymbol::paint(painter, icon, *m_systemImage, icon.width() - 2, QFont::DemiBold, ink);
    }

    if (layout.capsule) {
        const QRectF badge = layout.badge.translated(content.topLeft());
        painter.fillPath(capsulePath(badge), GlimmetColor::amber());
        painter.setPen(GlimmetColor::amberInk());
        painter.setFont(badgeFont(this));
        drawMonospacedDigits(painter, badge, badgeText(m_badgeCount), Qt::AlignHCenter);
    }
}

}  // namespace glimmet
