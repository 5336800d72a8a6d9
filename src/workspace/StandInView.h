#pragma once

#include <QStringList>
#include <QWidget>

namespace glimmet {

class Workspace;

// What a stage or bar of the island shows until its own view is built: a title and a few lines of the
// state that view will show, repainted on every change of the workspace.
class StandInView : public QWidget {
    Q_OBJECT
public:
    explicit StandInView(Workspace& workspace, QWidget* parent = nullptr);

    virtual QString title() const = 0;
    virtual QStringList lines() const { return {}; }

protected:
    Workspace& workspace() const { return m_workspace; }
    void paintEvent(QPaintEvent* event) override;

private:
    Workspace& m_workspace;
};

}  // namespace glimmet
