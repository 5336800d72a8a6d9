#pragma once

#include "kit/Animation.h"
#include "workspace/StatusIssue.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace glimmet {

class SpringStack;
class Workspace;

// The toast and the issue line floating over the bottom of the workspace: the toast on top, the first
// open problem below with Retry (a store problem while a capture is open), Change (for a show/hide
// shortcut in use) and Dismiss. Only the banners take
// clicks; the rest of the island stays reachable through the overlay.
class StatusBanners final : public QWidget {
    Q_OBJECT
public:
    explicit StatusBanners(Workspace& workspace, QWidget* parent = nullptr);

    // A new toast text moves the stack on this spring; a change of the issue on the island's.
    static inline const Animation kToastSpring = Animation::spring(0.28, 0.82);
    static inline const QString kToastKey = QStringLiteral("toast");
    static inline const QString kIssueKey = QStringLiteral("issue");

    // None while there is no toast.
    QWidget* toastBanner() const;
    // None while no source is set.
    QWidget* issueBanner() const;
    std::optional<QString> issue() const { return m_issueText; }
    // The two banners on their way in, out and between places, by `kToastKey` and `kIssueKey`.
    SpringStack* stack() const { return m_stack; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    QWidget* buildIssue(const QString& text, bool change, const QString& retryFile);
    void updateMask();

    Workspace& m_workspace;
    SpringStack* m_stack;
    QPointer<QWidget> m_toast;
    QPointer<QWidget> m_issue;
    QString m_toastText;
    std::optional<QString> m_issueText;
    bool m_change = false;
    // The file Retry renders again: the current one when the banner was built; empty without Retry.
    QString m_retryFile;
};

}  // namespace glimmet
