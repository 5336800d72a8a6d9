/*
 * Draws glyphs in a single colour, through static functions for any painter or as a widget of its
 * own. Most glyphs are a stroked outline followed by a filled solid part, while record and stop
 * share paintRecordStop, which morphs one into the other as stopness goes from 0 to 1. In the
 * widget, setGlyph steers m_stopness, and each change of that value triggers a repaint.
 */
#include "kit/GlimmetIcon.h"

#include "kit/ContinuousShapes.h"
#include "kit/GlimmetGlyphShape.h"

#include <QPainter>

#include <algorithm>

namespace glimmet {

namespace {

QRectF centredSquare(const QRectF& rect) {
    const qreal side = std::min(rect.width(), rect.height());
    return QRectF(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
}

}  // namespace

bool isRecordOrStop(GlimmetGlyph glyph) { return glyph == GlimmetGlyph::record || glyph == GlimmetGlyph::stop; }

void followGlyphChange(AnimatedValue& stopness, std::optional<GlimmetGlyph> from, std::optional<GlimmetGlyph> to,
                       const Animation& animation) {
    const double target = to == GlimmetGlyph::stop ? 1 : 0;
    // Only a change between record and stop is animated. Any other, such as play to stop, or a
    // missing glyph on either side, jumps straight to the target.
    if (from && to && isRecordOrStop(*from) && isRecordOrStop(*to))
        stopness.animateTo(target, animation);
    else
        stopness.set(target);
}

GlimmetIcon::GlimmetIcon(GlimmetGlyph glyph, std::optional<qreal> size, QWidget* parent)
    : QWidget(parent), m_glyph(glyph), m_size(size), m_stopness(glyph == GlimmetGlyph::stop ? 1 : 0, this) {
    setAttribute(Qt::WA_TranslucentBackground);
    if (m_size) setFixedSize(QSize(qCeil(*m_size), qCeil(*m_size)));
    connect(&m_stopness, &AnimatedValue::valueChanged, this, qOverload<>(&QWidget::update));
}

void GlimmetIcon::setGlyph(GlimmetGlyph glyph, const Animation& animation) {
    if (glyph == m_glyph) return;
    // Needs the old glyph, so it has to run before m_glyph is overwritten.
    followGlyphChange(m_stopness, m_glyph, glyph, animation);
    m_glyph = glyph;
    update();
}

void GlimmetIcon::setColor(std::optional<QColor> color) {
    if (color == m_color) return;
    m_color = color;
    update();
}

QSize GlimmetIcon::sizeHint() const {
    if (m_size) return QSize(qCeil(*m_size), qCeil(*m_size));
    return QSize(24, 24);
}

// The stroke is 2.15 grid units but at least 1.6, so small icons stay legible: side 24 gives 2.15,
// side 12 gives 1.6 instead of 1.075.
qreal GlimmetIcon::strokeWidth(qreal side) { return std::max(2.15 * side / 24, 1.6); }

void GlimmetIcon::paint(QPainter& painter, const QRectF& rect, GlimmetGlyph glyph, const QColor& color) {
    if (isRecordOrStop(glyph)) {
        paintRecordStop(painter, rect, glyph == GlimmetGlyph::stop ? 1 : 0, color);
        return;
    }
    const QRectF square = centredSquare(rect);
    if (!(square.width() > 0)) return;
    const QPainterPath outline = fittedGlyphPath(glyph, GlyphPart::outline, square);
    const QPainterPath solid = fittedGlyphPath(glyph, GlyphPart::solid, square);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!outline.isEmpty()) {
        QPen pen(color, strokeWidth(square.width()), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        pen.setMiterLimit(10);
        painter.strokePath(outline, pen);
    }
    if (!solid.isEmpty()) painter.fillPath(solid, color);
    painter.restore();
}

void GlimmetIcon::paintRecordStop(QPainter& painter, const QRectF& rect, qreal stopness, const QColor& color) {
    const QRectF square = centredSquare(rect);
    if (!(square.width() > 0)) return;
    const qreal s = square.width() / 24;
    const QPointF centre = square.center();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    // The ring shrinks to 0.7 and fades out on its way to stop.
    const qreal ringOpacity = std::clamp(1 - stopness, 0.0, 1.0);
    if (ringOpacity > 0) {
        painter.save();
        // Multiplies the opacity already set, so a caller's own fade still applies to the ring.
        painter.setOpacity(painter.opacity() * ringOpacity);
        const qreal ringScale = 1 - 0.3 * stopness;
        // Moving the centre to the origin and back makes the ring shrink in place. The scale also
        // thins its stroke; at stopness 0.5 it is 0.85.
        painter.translate(centre);
        painter.scale(ringScale, ringScale);
        painter.translate(-centre);
        QPen pen(color, strokeWidth(square.width()), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.strokePath(fittedGlyphPath(GlimmetGlyph::record, GlyphPart::outline, square), pen);
        painter.restore();
    }

    // The dot (side 10, radius 5) grows into the rounded square (side 16, radius 4.5).
    const qreal side = (10 + 6 * stopness) * s;
    const qreal radius = (5 - 0.5 * stopness) * s;
    const QRectF body(centre.x() - side / 2, centre.y() - side / 2, side, side);
    painter.fillPath(continuousRoundedRectPath(body, radius), color);
    painter.restore();
}

void GlimmetIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor color = m_color.value_or(palette().color(QPalette::WindowText));
    // The widget's size was rounded up, so the exact square is centred in it: size 17.5 in an
    // 18-wide widget starts at 0.25.
    const QRectF area =
        m_size ? QRectF(QPointF((width() - *m_size) / 2, (height() - *m_size) / 2), QSizeF(*m_size, *m_size))
               : QRectF(rect());
    if (isRecordOrStop(m_glyph))
        paintRecordStop(painter, area, m_stopness.value(), color);
    else
        paint(painter, area, m_glyph, color);
}

}  // namespace glimmet
