#include "kit/DestructiveMenuStyle.h"

#include "kit/GlimmetColor.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionMenuItem>

namespace glimmet {

namespace {
constexpr char kDestructive[] = "glimmetDestructive";

const QColor kPanel(38, 38, 42);
}  // namespace

DestructiveMenuStyle::DestructiveMenuStyle() = default;

void DestructiveMenuStyle::install(QMenu* menu) {
    auto* style = new DestructiveMenuStyle;
    style->setParent(menu);
    menu->setStyle(style);
    menu->setPalette(darkPalette());
}

QPalette DestructiveMenuStyle::darkPalette() {
    QPalette palette;
    const QColor text = withOpacity(Qt::white, 0.92);
    const QColor greyed = withOpacity(Qt::white, 0.35);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        palette.setColor(group, QPalette::Window, kPanel);
        palette.setColor(group, QPalette::Base, kPanel);
        palette.setColor(group, QPalette::Button, kPanel.lighter(130));
        palette.setColor(group, QPalette::Light, kPanel.lighter(160));
        palette.setColor(group, QPalette::Midlight, kPanel.lighter(140));
        palette.setColor(group, QPalette::Mid, kPanel.lighter(120));
        palette.setColor(group, QPalette::Dark, kPanel.darker(140));
        palette.setColor(group, QPalette::Shadow, Qt::black);
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(group, role, disabled ? greyed : text);
        palette.setColor(group, QPalette::Highlight, GlimmetColor::amber());
        palette.setColor(group, QPalette::HighlightedText, GlimmetColor::amberInk());
        palette.setColor(group, QPalette::ToolTipBase, kPanel);
        palette.setColor(group, QPalette::ToolTipText, text);
        palette.setColor(group, QPalette::PlaceholderText, greyed);
    }
    return palette;
}

void DestructiveMenuStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                         const QWidget* widget) const {
    if (element != PE_PanelMenu && element != PE_FrameMenu)
        return QProxyStyle::drawPrimitive(element, option, painter, widget);
    // A flat dark panel with a light hairline, whatever the desktop's style would draw.
    painter->save();
    if (element == PE_PanelMenu) painter->fillRect(option->rect, kPanel);
    painter->setPen(withOpacity(Qt::white, 0.16));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
    painter->restore();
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
