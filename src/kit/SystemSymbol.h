#pragma once

#include <QFont>
#include <QPainterPath>
#include <QString>

#include <optional>

class QPainter;

namespace glimmet {

// The few system symbols the kit draws by name ("return", "shift", "delete.left", "checkmark", ...), as our own
// strokes on a 24-unit grid. A symbol drawn at a font size takes a square of that side, with a stroke that follows
// the weight; a ".fill" symbol is a solid shape instead, its inner marks cut out.
struct SystemSymbol {
    SystemSymbol() = delete;

    static std::optional<QPainterPath> path(const QString& name);
    static bool isKnown(const QString& name) { return path(name).has_value(); }
    static bool isFilled(const QString& name);
    static QSizeF size(qreal pointSize) { return {pointSize, pointSize}; }
    static qreal strokeWidth(qreal pointSize, QFont::Weight weight);
    // Draws the symbol centred in `rect` at `pointSize`; an unknown name draws nothing.
    static void paint(QPainter& painter, const QRectF& rect, const QString& name, qreal pointSize, QFont::Weight weight,
                      const QColor& color);
};

}  // namespace glimmet
