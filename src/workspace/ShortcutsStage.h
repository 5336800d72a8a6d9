#pragma once

#include "workspace/ShortcutRowLooks.h"

#include <QWidget>

namespace glimmet {

class StageScrollArea;
class Workspace;

// The keyboard help's list: one row per command of the current context with its key cap, the highlighted
// one tinted and kept in view, and the show/hide shortcut's problem under the rows.
class ShortcutsStage final : public QWidget {
    Q_OBJECT
public:
    explicit ShortcutsStage(Workspace& workspace, QWidget* parent = nullptr);

    const QList<ShortcutRowLook>& rows() const { return m_rows; }
    StageScrollArea* scrollArea() const { return m_scroll; }
    QList<QWidget*> rowButtons() const;

private:
    void refresh();
    void rebuild();

    Workspace& m_workspace;
    StageScrollArea* m_scroll;
    QList<ShortcutRowLook> m_rows;
    QString m_issue;
    QString m_highlighted;
    bool m_built = false;
};

}  // namespace glimmet
