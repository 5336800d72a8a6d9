#pragma once

#include <QString>

namespace glimmet {

// The capture-result pill's flags, as the controller leaves them.
struct PillState {
    bool preparing = false;
    bool agentCopy = false;
    bool agentCopyFailed = false;
    bool retryCopy = false;
    bool shelved = false;
    bool copied = false;
    bool hasAgentPackage = false;
    // Captures the pill stands for.
    int count = 1;
};

struct PillTexts {
    QString headline;
    QString subline;

    bool operator==(const PillTexts&) const = default;
};

// The headline of a pill whose copy did not reach the pasteboard.
inline const QString kPillRetryHeadline = QStringLiteral("Ready to copy");

PillTexts pillTexts(const PillState& state);

}  // namespace glimmet
