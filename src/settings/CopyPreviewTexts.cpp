/*
 * Works out the copy preview's wording and key caps from two flags, keeping no state between
 * calls.
 */
#include "settings/CopyPreviewTexts.h"

#include "platform/PlatformText.h"

namespace glimmet {

CopyPreviewTexts copyPreviewTexts(bool includeDetails, bool optionDown) {
    CopyPreviewTexts texts;
    // Option flips the preference: on with Option held gives false, off with Option held gives
    // true.
    texts.details = includeDetails != optionDown;
    texts.title = texts.details ? QStringLiteral("Copy for Agent") : QStringLiteral("Copy Without Details");
    texts.caption = optionDown ? platformText(QStringLiteral("Release Option to switch back."))
                               : platformText(QStringLiteral("Hold Option to switch for one copy."));
    if (optionDown) texts.keys << platformText(QStringLiteral("⌥"));
    texts.keys << QStringLiteral("↩");
    return texts;
}

}  // namespace glimmet
