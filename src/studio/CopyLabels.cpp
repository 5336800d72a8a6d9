/*
 * Picks the title of the copy action from a snapshot of state by early returns, so the first match
 * wins. copyButtonLabel settles the Option case and leaves the rest to defaultCopyLabel, which
 * hands over to editorCopyLabel on the editor.
 */
#include "studio/CopyLabels.h"

namespace glimmet {

QString editorCopyLabel(const CopyLabelState& s) {
    if (!s.selectedFileCount) return QStringLiteral("Copy");
    if (*s.selectedFileCount >= 2) return QStringLiteral("Copy ") + QString::number(*s.selectedFileCount);
    if (s.editorHasVoice || s.selectedFirstFile.endsWith(QStringLiteral(".mp4")))
        return QStringLiteral("Copy Recording");
    return QStringLiteral("Copy Screenshot");
}

QString defaultCopyLabel(const CopyLabelState& s) {
    if (s.includeAgentDetails && s.targetsHaveMarks) return QStringLiteral("Copy for Agent");
    if (s.onEditor) return editorCopyLabel(s);
    if (s.hasLiveStack) return QStringLiteral("Copy Captures");
    if (s.idsCount < 2) return QStringLiteral("Copy");
    return QStringLiteral("Copy ") + QString::number(s.idsCount);
}

QString copyButtonLabel(const CopyLabelState& s) {
    // Without marks Option changes nothing, as there are no details to add or drop.
    if (s.modifier == CopyModifier::option && s.targetsHaveMarks)
        return s.includeAgentDetails ? QStringLiteral("Copy Without Details") : QStringLiteral("Copy for Agent");
    return defaultCopyLabel(s);
}

}  // namespace glimmet
