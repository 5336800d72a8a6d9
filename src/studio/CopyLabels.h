#pragma once

#include "studio/Page.h"

#include <QString>

#include <optional>

namespace glimmet {

// What the copy labels depend on, read from the controller.
struct CopyLabelState {
    bool includeAgentDetails = false;
    bool targetsHaveMarks = false;
    bool onEditor = false;
    // Files of the selected thought; none when no thought is selected.
    std::optional<int> selectedFileCount;
    QString selectedFirstFile;
    // An editor is open and its timeline has voice.
    bool editorHasVoice = false;
    bool hasLiveStack = false;
    int idsCount = 0;
    CopyModifier modifier = CopyModifier::none;
};

QString editorCopyLabel(const CopyLabelState& state);
// The help panel's and the options menu's title of the copy.
QString defaultCopyLabel(const CopyLabelState& state);
// The primary button's title: Option turns the agent details around for one copy.
QString copyButtonLabel(const CopyLabelState& state);

}  // namespace glimmet
