#pragma once

#include "shell/TrayMenuRows.h"
#include "studio/KeyPress.h"

#include <QIcon>
#include <QObject>

#include <memory>
#include <optional>

class QMenu;
class QSystemTrayIcon;

namespace glimmet {

class Studio;

// The outermost shell around the controller: the tray icon with its menu (rebuilt from the controller's
// state each time it opens), the local key monitor that feeds the island's key handling (before any menu
// key equivalent: a row only ever sees a key the island passed on), and the
// application's lifecycle hooks (launch, resign and become active, termination). Where the desktop has no
// tray the app still runs and the island carries the same commands. Main thread only.
class AppShell : public QObject {
    Q_OBJECT
public:
    static inline const QString kUpdatesText =
        QStringLiteral("Glimmet is updated through your system’s package manager.");

    explicit AppShell(Studio& studio, QObject* parent = nullptr);
    ~AppShell() override;

    // Builds the island and attaches it, with all of the first attach's work. Called before the event loop
    // runs, the island is on screen before the loop's own set-up (the accessibility bridge's bus calls).
    void launch();
    // The tray icon, where the desktop has a tray; the app puts it up once the island's first frame is out.
    void showTray();

    static TrayMenuState stateOf(const Studio& studio);
    // Fills the menu from the controller's state.
    void rebuildMenu();
    QMenu* menu() const { return m_menu.get(); }
    QSystemTrayIcon* tray() const { return m_tray; }
    void run(TrayCommand command);

    // The tray images: idle, and while recording or narrating.
    static QIcon idleIcon();
    static QIcon recordingIcon();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateIcon();
    void checkForUpdates();

    Studio& m_studio;
    std::unique_ptr<QMenu> m_menu;
    // The island's answer to the key whose shortcut check came last: its press reuses the answer, so the
    // key is handled once.
    struct Decided {
        KeyPress press;
        bool consumed = false;
    };
    std::optional<Decided> m_decided;
    QSystemTrayIcon* m_tray = nullptr;
};

}  // namespace glimmet
