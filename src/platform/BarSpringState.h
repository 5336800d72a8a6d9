#pragma once

#include <QObject>

#include <optional>

namespace glimmet {

// The heights of the workspace's header and bottom bar as the island shell springs them, frame by frame,
// so the bars move in step with the shell. Both are absent until the shell first reports.
class BarSpringState : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<double> header READ header WRITE setHeader NOTIFY headerChanged)
    Q_PROPERTY(std::optional<double> dock READ dock WRITE setDock NOTIFY dockChanged)

public:
    using QObject::QObject;

    const std::optional<double>& header() const { return m_header; }
    const std::optional<double>& dock() const { return m_dock; }
    void setHeader(const std::optional<double>& header);
    void setDock(const std::optional<double>& dock);

signals:
    void headerChanged();
    void dockChanged();

private:
    std::optional<double> m_header;
    std::optional<double> m_dock;
};

}  // namespace glimmet
