#pragma once

#include "platform/IslandLayout.h"

#include <QWidget>

#include <functional>

namespace glimmet {

class Studio;

// The island's content until the workspace's own views arrive: the app's name, the status of the
// sources and how to show and hide the island. It reports its fixed layout to the controller, and its
// context menu is the tray menu, so the commands are there also where the desktop has no tray.
class IslandPlaceholderView final : public QWidget {
    Q_OBJECT
public:
    static IslandLayout layout() { return IslandLayout{QSizeF(356, 386), 26, 0, 58, 0}; }

    IslandPlaceholderView(Studio& studio, std::function<void(const QPoint& globalPos)> showMenu,
                          QWidget* parent = nullptr);

    // The status line: the controller's info, else a problem with the shortcut, else the wireless
    // session's message.
    QString statusText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    Studio& m_studio;
    std::function<void(const QPoint&)> m_showMenu;
    bool m_reported = false;
};

}  // namespace glimmet
