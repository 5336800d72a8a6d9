#include "kit/DestructiveMenuStyle.h"

#include "kit/GlimmetColor.h"

#include <QAction>
#include <QMenu>
#include <QStyleOptionMenuItem>

namespace glimmet {

namespace {
constexpr char kDestructive[] = "glimmetDestructive";
}  // namespace

DestructiveMenuStyle::DestructiveMenuStyle() = default;

void DestructiveMenuStyle::install(QMenu* menu) {
    auto* style = new DestructiveMenuStyle;
    style->setParent(menu);
    menu->setStyle(style);
}

void DestructiveMenuStyle::markDestructive(QAction* action, bool destructive) {
    action->setProperty(kDestructive, destructive);
}

bool DestructiveMenuStyle::isDestructive(const QAction* action) {
    return action && action->property(kDestructive).toBool();
}

void DestructiveMenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                       const QWidget* widget) const {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    const auto* menu = qobject_cast<const QMenu*>(widget);
    // The option names no action; the row under its rectangle is the one being drawn.
    const QAction* action = element == CE_MenuItem && item && menu ? menu->actionAt(item->rect.center()) : nullptr;
    if (!isDestructive(action) || !action->isEnabled())
        return QProxyStyle::drawControl(element, option, painter, widget);
    QStyleOptionMenuItem red(*item);
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        red.palette.setColor(role, GlimmetColor::red());
    QProxyStyle::drawControl(element, &red, painter, widget);
}

}  // namespace glimmet
