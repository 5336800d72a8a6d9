#pragma once

#include "workspace/PairingContent.h"
#include "workspace/SpringStack.h"

#include <QPointer>
#include <QWidget>

namespace glimmet {

class PairingImage;
class Workspace;

// The stage of the island while no source is live (or while the user pairs the iPhone over a live USB
// device): it follows the companion session with the QR tile to scan, the manual code on request, "Show
// QR Code" while a connected phone waits, "Reconnect" when nothing listens, and a spinner meanwhile.
class PairingStage final : public QWidget {
    Q_OBJECT
public:
    explicit PairingStage(Workspace& workspace, QWidget* parent = nullptr);

    PairingContent content() const { return m_content; }
    // The QR tile on show; none outside the invitation content.
    PairingImage* tile() const;
    QWidget* column() const;
    SpringStack* stack() const { return m_stack; }
    // The key of a part of the content on show, for `stack()`: "message", "button", "code", "spinner", ….
    QString partKey(const char* part) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    std::vector<SpringStack::Part> build();

    Workspace& m_workspace;
    SpringStack* m_stack;
    bool m_built = false;
    PairingContent m_content;
    QString m_shown;  // everything the column shows, to rebuild it only on a change
    WirelessPhase m_phase = WirelessPhase::idle;
    bool m_revealCode = false;
    QPointer<PairingImage> m_tile;
};

}  // namespace glimmet
