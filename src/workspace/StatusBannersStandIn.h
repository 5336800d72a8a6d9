#pragma once

#include <QWidget>

namespace glimmet {

class Workspace;

// Stands in for the status banners until they are built: the toast, else the controller's status line, in a
// capsule over the bottom bar. Clicks pass through to the island below.
class StatusBannersStandIn final : public QWidget {
    Q_OBJECT
public:
    explicit StatusBannersStandIn(Workspace& workspace, QWidget* parent = nullptr);

    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Workspace& m_workspace;
};

}  // namespace glimmet
