#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

namespace glimmet {

// Fill and hairline of the translucent glass look: the tint at 0.28 with its hairline at 0.5, or white at 0.09
// and 0.16 without a tint. A tint that carries its own opacity is multiplied again.
struct GlassColors {
    QColor fill;
    QColor hairline;
    bool operator==(const GlassColors&) const = default;
};
GlassColors glassColors(const std::optional<QColor>& tint);
GlassColors blendGlassColors(const GlassColors& a, const GlassColors& b, qreal t);

inline constexpr qreal kGlassHairlineWidth = 0.75;

// A view on glass: behind its children the translucent fill of its shape, over the edge a 0.75-point hairline
// that lies inside the shape. The shape is a capsule without a corner radius, a continuous rounded rectangle
// with one (0: square corners), or a circle.
class GlassSurface : public QWidget {
    Q_OBJECT
public:
    enum class Shape { capsule, roundedRect, circle };

    explicit GlassSurface(QWidget* parent = nullptr);

    void setTint(std::optional<QColor> tint);
    std::optional<QColor> tint() const { return m_tint; }
    // No radius: a capsule.
    void setCornerRadius(std::optional<qreal> radius);
    std::optional<qreal> cornerRadius() const { return m_cornerRadius; }
    void setCircle(bool circle);
    bool isCircle() const { return m_circle; }
    // Kept for the system glass, which reacts to the pointer; the translucent look ignores it.
    void setInteractive(bool interactive) { m_interactive = interactive; }
    bool isInteractive() const { return m_interactive; }

    // Surface on a rectangle or a capsule (`cornerRadius` absent).
    static void paint(QPainter& painter, const QRectF& rect, const GlassColors& colors,
                      std::optional<qreal> cornerRadius);
    // Surface on the largest circle centred in `rect`.
    static void paintCircle(QPainter& painter, const QRectF& rect, const GlassColors& colors);
    // Just the inner hairline of a capsule or rounded rectangle, in `color`.
    static void paintHairline(QPainter& painter, const QRectF& rect, const QColor& color,
                              std::optional<qreal> cornerRadius, qreal width = kGlassHairlineWidth);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QColor> m_tint;
    std::optional<qreal> m_cornerRadius;
    bool m_circle = false;
    bool m_interactive = false;
};

}  // namespace glimmet
