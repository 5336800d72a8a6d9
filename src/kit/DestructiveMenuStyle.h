#pragma once

#include <QProxyStyle>

class QAction;
class QMenu;

namespace glimmet {

// A menu look that draws the rows of destructive commands (moving to the Trash, deleting, discarding)
// in red, and every other row as the desktop's own menu draws it. A row is destructive by a mark on
// its action, so the same mark serves the menu's look and whatever else reads the action.
class DestructiveMenuStyle final : public QProxyStyle {
    Q_OBJECT
public:
    DestructiveMenuStyle();

    // Gives `menu` this look; the menu owns it.
    static void install(QMenu* menu);
    static void markDestructive(QAction* action, bool destructive = true);
    static bool isDestructive(const QAction* action);

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
};

}  // namespace glimmet
