/*
 * Gives each Page and CopyModifier its lower-case name. The switches have no default, so a
 * compiler can warn about an enumerator without a case; a value outside the enum falls through to
 * a null string.
 */
#include "studio/Page.h"

namespace glimmet {

QString pageName(Page page) {
    switch (page) {
        case Page::home: return QStringLiteral("home");
        case Page::editor: return QStringLiteral("editor");
        case Page::shelf: return QStringLiteral("shelf");
        case Page::recent: return QStringLiteral("recent");
        case Page::trash: return QStringLiteral("trash");
        case Page::pill: return QStringLiteral("pill");
    }
    return {};
}

QString copyModifierName(CopyModifier modifier) {
    switch (modifier) {
        case CopyModifier::none: return QStringLiteral("none");
        case CopyModifier::shift: return QStringLiteral("shift");
        case CopyModifier::option: return QStringLiteral("option");
    }
    return {};
}

}  // namespace glimmet
