#pragma once

#include "kit/AnimatedValue.h"
#include "kit/GlimmetGlyph.h"

#include <QWidget>

#include <optional>

namespace glimmet {

// Draws one glyph at a size in the surrounding foreground colour. `record` and `stop` share one composition
// (ring and rounded square), so a change between them morphs under the driving animation.
class GlimmetIcon : public QWidget {
    Q_OBJECT
public:
    // Without a size the icon takes the largest square its widget offers.
    explicit GlimmetIcon(GlimmetGlyph glyph, std::optional<qreal> size = std::nullopt, QWidget* parent = nullptr);

    GlimmetGlyph glyph() const { return m_glyph; }
    // A change between `record` and `stop` morphs with `animation`; any other change is immediate.
    void setGlyph(GlimmetGlyph glyph, const Animation& animation = Animation::none());
    // The ink; without one the widget's foreground (window text) colour.
    void setColor(std::optional<QColor> color);
    std::optional<qreal> iconSize() const { return m_size; }

    QSize sizeHint() const override;

    // Stroke width for an icon of `side` points: 2.15 grid units, never thinner than 1.6 points.
    static qreal strokeWidth(qreal side);
    // Paints `glyph` centred in `rect` at the shorter side.
    static void paint(QPainter& painter, const QRectF& rect, GlimmetGlyph glyph, const QColor& color);
    // The shared record/stop composition: `stopness` 0 is the record dot in its ring, 1 the stop square.
    static void paintRecordStop(QPainter& painter, const QRectF& rect, qreal stopness, const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    GlimmetGlyph m_glyph;
    std::optional<qreal> m_size;
    std::optional<QColor> m_color;
    AnimatedValue m_stopness;
};

bool isRecordOrStop(GlimmetGlyph glyph);
// Moves the record/stop composition's `stopness` for a glyph change: a morph under `animation` between record
// and stop, a jump for any other change.
void followGlyphChange(AnimatedValue& stopness, std::optional<GlimmetGlyph> from, std::optional<GlimmetGlyph> to,
                       const Animation& animation);

}  // namespace glimmet
