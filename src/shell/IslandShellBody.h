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
// and column; a spring that only resizes the shell draws the same model again. The same pixels as drawing
// it straight.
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
    // The model: the body of a shell cut to its corners and one pixel between them on each straight axis.
    struct Key {
        QRectF shell;  // within the model
        QSize size;
        int corner = 0;
        double cornerRadius = 0;
        double opacity = 0;
        bool operator==(const Key&) const = default;
    };

    // No model when neither axis has a straight stretch to cut.
    static std::optional<Key> modelKey(const QRectF& shell, QSize size, double cornerRadius, double opacity);
    static QImage compose(const Key& key);
    // The colour of the model's middle pixel, when filling with it gives that pixel exactly: the inside
    // of the shell, the most of its area, is then filled rather than stretched from a picture.
    static std::optional<QColor> solidCentre(const QImage& model, int corner, QSize size);

    Key m_key;
    QImage m_model;
    std::optional<QColor> m_centre;
};

}  // namespace glimmet
