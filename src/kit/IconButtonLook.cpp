/*
 * Works out what an icon button shows from plain values, keeping no state and touching no widget.
 * iconButtonLayout places icon and badge and takes the icon's side from iconButtonIconSide; the
 * caller measures the badge text beforehand, since its width comes in as a number. The two colour
 * functions answer for icon and surface separately, and both let the active state win.
 */
#include "kit/IconButtonLook.h"

#include "kit/GlimmetColor.h"

#include <algorithm>

namespace glimmet {

QString badgeText(int count) {
    if (count >= 100) return QStringLiteral("99+");
    return QString::asprintf("%lld", static_cast<long long>(count));
}

QString iconButtonAccessibleName(const QString& title, int badgeCount) {
    if (badgeCount >= 1) return title + QStringLiteral(", ") + QString::number(badgeCount);
    return title;
}

qreal iconButtonIconSide(qreal size, bool badge) {
    const qreal side = size >= 34 ? 18 : 16;
    return badge ? side - 0.5 : side;
}

QColor iconButtonIconColor(bool active, const std::optional<QColor>& tint, const QColor& primaryLabel) {
    // The tint colours the surface in this state, so the icon ignores it.
    if (active) return GlimmetColor::amberInk();
    return tint.value_or(primaryLabel);
}

std::optional<QColor> iconButtonSurfaceTint(bool active, bool hovered, const std::optional<QColor>& tint) {
    if (active) return tint.value_or(GlimmetColor::amber());
    if (hovered) return withOpacity(Qt::white, 0.14);
    return tint;
}

IconButtonLayout iconButtonLayout(qreal size, bool hasIcon, int badgeCount, qreal badgeTextWidth) {
    IconButtonLayout layout;
    if (badgeCount <= 0) {
        layout.size = QSizeF(size, size);
        if (hasIcon) {
            const qreal side = iconButtonIconSide(size, false);
            layout.icon = QRectF((size - side) / 2, (size - side) / 2, side, side);
        }
        return layout;
    }
    // Runs left to right with x as the next free edge. Size 34, an icon and badge text 7 wide:
    // icon at 11, badge at 11 + 17.5 + 6 = 34.5 and 19 wide, total width 34.5 + 19 + 7 = 60.5.
    layout.capsule = true;
    constexpr qreal leading = 11, trailing = 7, spacing = 6, badgeHeight = 19;
    qreal x = leading;
    if (hasIcon) {
        const qreal side = iconButtonIconSide(size, true);
        layout.icon = QRectF(x, (size - side) / 2, side, side);
        x += side + spacing;
    }
    const qreal badgeWidth = std::max<qreal>(19, badgeTextWidth + 12);
    layout.badge = QRectF(x, (size - badgeHeight) / 2, badgeWidth, badgeHeight);
    x += badgeWidth + trailing;
    layout.size = QSizeF(x, size);
    return layout;
}

}  // namespace glimmet
