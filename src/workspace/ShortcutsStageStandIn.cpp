/*
 * Lists the studio's current shortcuts as text, one line each with title before key, gathered
 * afresh on every call to lines().
 */
#include "workspace/ShortcutsStageStandIn.h"

#include "studio/Studio.h"
#include "workspace/Workspace.h"

namespace glimmet {

QString ShortcutsStageStandIn::title() const { return QStringLiteral("Keyboard shortcuts"); }

QStringList ShortcutsStageStandIn::lines() const {
    QStringList rows;
    for (const ShortcutItem& item : workspace().studio().shortcutItems())
        rows << item.title + QStringLiteral("  ") + item.key;
    return rows;
}

}  // namespace glimmet
