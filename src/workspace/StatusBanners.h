#pragma once

#include "workspace/StatusIssue.h"

#include <QWidget>

#include <optional>

namespace glimmet {

class Workspace;

// The toast and the issue line floating over the bottom of the workspace: the toast on top, the first
// open problem below with Retry (a store problem while a capture is open), Change (for a show/hide
// shortcut in use) and Dismiss. Only the banners take
// clicks; the rest of the island stays reachable through the overlay.
class StatusBanners final : public QWidget {
    Q_OBJECT
public:
    explicit StatusBanners(Workspace& workspace, QWidget* parent = nullptr);

    QWidget* toastBanner() const { return m_toast; }
    // None while no source is set.
    QWidget* issueBanner() const { return m_issue; }
    std::optional<QString> issue() const { return m_issueText; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void relayout();

    Workspace& m_workspace;
    QWidget* m_toast;
    QWidget* m_issue = nullptr;
    std::optional<QString> m_issueText;
    bool m_change = false;
    // The file Retry renders again: the current one when the banner was built; empty without Retry.
    QString m_retryFile;
};

}  // namespace glimmet
