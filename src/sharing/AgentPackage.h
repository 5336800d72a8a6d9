#pragma once

#include "platform/CancelToken.h"

#include <QString>
#include <QStringList>

namespace glimmet {

// What a copy for a coding agent hands over, per thought in store order.
struct AgentPackage {
    // Each thought's export copies (media, then memos), then the detail-sheet pages of its media.
    QStringList files;
    // The agent text files ("Glim-<id8>-agent.txt"), one per thought that has anything to say.
    QStringList notes;
    // Their bodies, joined by a blank line.
    QString text;

    bool operator==(const AgentPackage&) const = default;
};

// A package being built. Cancelling it stops its detail builders; it then ends with the cancellation
// error. The export copies already under way still finish.
class AgentPackageTask {
public:
    void cancel() {
        m_cancel.cancel();
        m_details.cancel();
    }
    bool isCancelled() const { return m_cancel.isCancelled(); }

private:
    friend class ShareShelf;
    CancelToken m_cancel = CancelToken::make();
    // The detail builders of the thought being handled; also cancelled by the first of them to fail.
    CancelToken m_details;
};

}  // namespace glimmet
