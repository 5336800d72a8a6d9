#pragma once

#include <QImage>
#include <QPainter>
#include <QRectF>

#include <optional>

namespace glimmet {

// The island shell's body as the stage draws it on a transparent canvas: the soft shadow of its outline,
// the shell's own area cleared of it, and the tint. The shadow's twelve rings and the shell fill the
// whole outline each, on every frame of a spring: here they are drawn once into a model no larger than
// the corners need, and the straight edges between the corners are stretched from the model's middle row
// and column, so a frame is one image laid on the canvas. The same pixels as drawing it straight.
class IslandShellBody {
public:
    static constexpr double kShadowOpacity = 0.48;
    static constexpr double kShadowRadius = 22;
    static constexpr double kShadowOffset = 9;  // downwards
    static constexpr int kShadowRings = 12;

    static QColor tintColor();
    // The canvas rectangle the body draws in: the shadow's and the shell's, to whole pixels.
    static QRect bounds(const QRectF& shell);
    // Draws the body straight onto the painter.
    static void draw(QPainter& painter, const QRectF& shell, double cornerRadius, double opacity);

    // Draws the body onto a canvas that is transparent where it lies, through the model when the painter
    // draws in whole device pixels, else straight.
    void paint(QPainter& painter, const QRectF& shell, double cornerRadius, double opacity);

private:
    struct Key {
        QRectF shell;  // relative to its bounds
        QSize size;
        double cornerRadius = 0;
        double opacity = 0;
        bool operator==(const Key&) const = default;
    };

    std::optional<QImage> compose(const Key& key) const;

    Key m_key;
    QImage m_image;
};

}  // namespace glimmet
