/*
 * Turns the pill's flags into its two lines of text. The first matching test wins, so pending or
 * failed work hides a finished state: a pill both shelved and preparing shows the preparing
 * headline, and only the waiting line tells that it is shelved.
 */
#include "studio/PillTexts.h"

#include "platform/PlatformText.h"

namespace glimmet {

PillTexts pillTexts(const PillState& s) {
    const QString paste = QStringLiteral("Drag into any app or paste");
    const bool several = s.count >= 2;
    const QString n = QString::number(s.count);
    const QString waiting =
        s.shelved ? QStringLiteral("Preparing for drag & share") : QStringLiteral("Copying when export finishes");
    if (s.preparing && s.agentCopy) return {QStringLiteral("Preparing details…"), waiting};
    // Outranks a plain video preparation, but not an agent copy that is being prepared again.
    if (s.agentCopyFailed) return {QStringLiteral("Couldn’t prepare details"), QStringLiteral("Click Copy to retry")};
    if (s.preparing) return {QStringLiteral("Preparing video…"), waiting};
    if (s.retryCopy) return {kPillRetryHeadline, QStringLiteral("Clipboard changed · Click to copy")};
    if (s.shelved)
        return {several ? QStringLiteral("Saved ") + n + QStringLiteral(" to Shelf") : QStringLiteral("Saved to Shelf"),
                QStringLiteral("Drag into any app · Click to reopen")};
    if (s.copied && s.hasAgentPackage) return {platformText(QStringLiteral("Copied for Agent · ⌘V")), paste};
    if (s.copied)
        return {several ? QStringLiteral("Copied ") + n + platformText(QStringLiteral(" · ⌘V"))
                        : platformText(QStringLiteral("Copied · ⌘V")),
                paste};
    // A count of 3 reads "3 Captures"; 1 or less reads "Capture Ready".
    return {several ? n + QStringLiteral(" Captures") : QStringLiteral("Capture Ready"), paste};
}

}  // namespace glimmet
