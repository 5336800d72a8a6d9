#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

#include <optional>

namespace glimmet {

// The derivations of the round icon button, free of widgets.

// "%lld" below 100, "99+" from 100 on.
QString badgeText(int count);
// The title, with ", " and the full count when a badge shows.
QString iconButtonAccessibleName(const QString& title, int badgeCount);
// 18 points from a size of 34 on, else 16; next to a badge 17.5 and 15.5.
qreal iconButtonIconSide(qreal size, bool badge);
// amberInk when active; otherwise the tint, or the primary label colour.
QColor iconButtonIconColor(bool active, const std::optional<QColor>& tint, const QColor& primaryLabel);
// The tint (amber without one) when active; otherwise white at 0.14 while hovered, else the tint.
std::optional<QColor> iconButtonSurfaceTint(bool active, bool hovered, const std::optional<QColor>& tint);

struct IconButtonLayout {
    bool capsule = false;  // a badge shows: icon and badge on a capsule instead of the circle
    QSizeF size;
    QRectF icon;   // empty without an icon
    QRectF badge;  // empty without a badge
};
// `badgeTextWidth`: width of the badge text in its font.
IconButtonLayout iconButtonLayout(qreal size, bool hasIcon, int badgeCount, qreal badgeTextWidth);

}  // namespace glimmet
