#include "settings/CopyPreviewTexts.h"

namespace glimmet {

CopyPreviewTexts copyPreviewTexts(bool includeDetails, bool optionDown) {
    CopyPreviewTexts texts;
    texts.details = includeDetails != optionDown;
    texts.title = texts.details ? QStringLiteral("Copy for Agent") : QStringLiteral("Copy Without Details");
    texts.caption = optionDown ? QStringLiteral("Release Option to switch back.")
                               : QStringLiteral("Hold Option to switch for one copy.");
    if (optionDown) texts.keys << QStringLiteral("⌥");
    texts.keys << QStringLiteral("↩");
    return texts;
}

}  // namespace glimmet
