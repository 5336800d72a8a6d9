/*
 * Restyles single menus: it draws the panel and frame itself, recolours rows whose action carries
 * a mark, and passes the rest to QProxyStyle. install() sets the style and palette on a menu,
 * while markDestructive() stores the mark as a property on the action. At paint time drawControl()
 * finds the action again from the row's position. Both palettes come from menuPalette(), given a
 * panel colour and an ink.
 */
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
const QColor kLightPanel(250, 250, 251);
}  // namespace

DestructiveMenuStyle::DestructiveMenuStyle() = default;

void DestructiveMenuStyle::install(QMenu* menu) { install(menu, darkPalette()); }

void DestructiveMenuStyle::install(QMenu* menu, const QPalette& palette) {
    auto* style = new DestructiveMenuStyle;
    // QWidget::setStyle() takes no ownership, so the menu is made the parent and deletes the style
    // with itself.
    style->setParent(menu);
    menu->setStyle(style);
    menu->setPalette(palette);
}

namespace {

// A panel of `panel` with rows in `ink`.
QPalette menuPalette(const QColor& panel, const QColor& ink) {
    QPalette palette;
    const QColor text = withOpacity(ink, 0.92);
    const QColor greyed = withOpacity(ink, 0.35);
    const bool dark = panel.lightnessF() < 0.5;
    // Shades move away from the panel: a dark one gets lighter, a light one darker. The number is
    // a percentage, so 130 multiplies the brightness by 1.3 or divides it by 1.3.
    const auto raised = [&](int by) { return dark ? panel.lighter(by) : panel.darker(by); };
    // Qt picks the group by the widget's state, so a group left out would show default colours
    // there.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        palette.setColor(group, QPalette::Window, panel);
        palette.setColor(group, QPalette::Base, panel);
        palette.setColor(group, QPalette::Button, raised(130));
        palette.setColor(group, QPalette::Light, raised(160));
        palette.setColor(group, QPalette::Midlight, raised(140));
        palette.setColor(group, QPalette::Mid, raised(120));
        palette.setColor(group, QPalette::Dark, panel.darker(140));
        palette.setColor(group, QPalette::Shadow, Qt::black);
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(group, role, disabled ? greyed : text);
        palette.setColor(group, QPalette::Highlight, GlimmetColor::amber());
        palette.setColor(group, QPalette::HighlightedText, GlimmetColor::amberInk());
        palette.setColor(group, QPalette::ToolTipBase, panel);
        palette.setColor(group, QPalette::ToolTipText, text);
        palette.setColor(group, QPalette::PlaceholderText, greyed);
    }
    return palette;
}

}  // namespace

QPalette DestructiveMenuStyle::darkPalette() { return menuPalette(kPanel, Qt::white); }

QPalette DestructiveMenuStyle::lightPalette() { return menuPalette(kLightPanel, Qt::black); }

void DestructiveMenuStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                         const QWidget* widget) const {
    if (element != PE_PanelMenu && element != PE_FrameMenu)
        return QProxyStyle::drawPrimitive(element, option, painter, widget);
    // A flat panel with a hairline of its ink, whatever the desktop's style would draw.
    painter->save();
    // Only the panel is filled. The frame gets the hairline alone, so it cannot cover rows already
    // painted.
    if (element == PE_PanelMenu) painter->fillRect(option->rect, option->palette.color(QPalette::Window));
    QColor hairline = option->palette.color(QPalette::WindowText);
    hairline.setAlphaF(0.16f);
    painter->setPen(hairline);
    painter->setBrush(Qt::NoBrush);
    // Half a pixel inwards puts the one-pixel line on whole pixels inside the rectangle: for a
    // width of 100 it lies at 0.5 and 99.5.
    painter->drawRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
    painter->restore();
}

void DestructiveMenuStyle::markDestructive(QAction* action, bool destructive) {
    action->setProperty(kDestructive, destructive);
}

bool DestructiveMenuStyle::isDestructive(const QAction* action) {
    // A null action and one that was never marked both count as not destructive.
    return action && action->property(kDestructive).toBool();
}

void DestructiveMenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                       const QWidget* widget) const {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    const auto* menu = qobject_cast<const QMenu*>(widget);
    // The option names no action; the row under its rectangle is the one being drawn.
    const QAction* action = element == CE_MenuItem && item && menu ? menu->actionAt(item->rect.center()) : nullptr;
    // The null check inside isDestructive() has to come first. An action is found only when the
    // menu item option is there, so both can be used below. Disabled rows keep their greyed ink.
    if (!isDestructive(action) || !action->isEnabled())
        return QProxyStyle::drawControl(element, option, painter, widget);
    // Works on a copy because the option is const. Only text roles turn red, so the highlight
    // behind the row keeps its colour.
    QStyleOptionMenuItem red(*item);
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        red.palette.setColor(role, GlimmetColor::red());
    QProxyStyle::drawControl(element, &red, painter, widget);
}

}  // namespace glimmet
