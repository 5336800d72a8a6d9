#pragma once

#include "workspace/MoreMenuRows.h"

#include <QKeySequence>
#include <QObject>

class QAction;
class QMenu;
class QWidget;

namespace glimmet {

class Workspace;

// The island's command menu. Its rows are one function of the state; the menu refills from them when it
// opens and on every change. It carries the island's only menu key equivalents, live while `owner` is on
// screen in the active island window: the island's key handling sees every key first and only what it
// passes on can reach a row, so no key runs twice.
class MoreMenu final : public QObject {
    Q_OBJECT
public:
    MoreMenu(Workspace& workspace, QWidget* owner);
    ~MoreMenu() override;

    QMenu* menu() const { return m_menu; }
    const QList<MoreMenuRow>& rows() const { return m_rows; }
    // Rebuilds the menu when the rows changed.
    void refill();
    // Runs a row's command now.
    void run(const MoreCommand& command);

    // "Ctrl+Shift+⌫" as the keys it stands for.
    static QKeySequence keySequence(const QString& keyText);
    // The row whose title (before the key column) is `title`, searched through submenus too.
    QAction* action(const QString& title) const;

private:
    void fill(QMenu* menu, const QList<MoreMenuRow>& rows);

    Workspace& m_workspace;
    QMenu* m_menu;
    QList<MoreMenuRow> m_rows;
    bool m_filled = false;
};

}  // namespace glimmet
