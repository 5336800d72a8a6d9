#pragma once

#include <QProxyStyle>

class QAction;
class QMenu;

namespace glimmet {

// The menu look of the island: a dark panel with light rows, the highlight in the accent, and the rows of
// destructive commands (moving to the Trash, deleting, discarding) in red. A row is destructive by a mark on
// its action, so the same mark serves the menu's look and whatever else reads the action. The panel is drawn
// here rather than left to the desktop's style, which would put a light popup over the dark island.
class DestructiveMenuStyle final : public QProxyStyle {
    Q_OBJECT
public:
    DestructiveMenuStyle();

    // Gives `menu` this look and its dark palette; the menu owns the look.
    static void install(QMenu* menu);
    // The same look on another panel: Settings follows the desktop's light or dark appearance.
    static void install(QMenu* menu, const QPalette& palette);
    static void markDestructive(QAction* action, bool destructive = true);
    static bool isDestructive(const QAction* action);
    // The colours of popups over the island: menus and tooltips.
    static QPalette darkPalette();
    static QPalette lightPalette();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
};

}  // namespace glimmet
