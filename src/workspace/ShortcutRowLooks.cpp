/*
 * Pairs each shortcut item with a tint in the order given, so a row's index matches its item's.
 */
#include "workspace/ShortcutRowLooks.h"

#include "kit/GlimmetColor.h"

namespace glimmet::shortcutLooks {

QList<ShortcutRowLook> looks(const QList<ShortcutItem>& items, const QString& highlighted) {
    QList<ShortcutRowLook> rows;
    for (const ShortcutItem& item : items) {
        std::optional<QColor> tint;
        // An empty highlight means none, so it must not match an item by its id.
        if (!highlighted.isEmpty() && item.id == highlighted) {
            const bool destructive = item.id == QLatin1String("discard") || item.id == QLatin1String("delete");
            tint = destructive ? GlimmetColor::red() : GlimmetColor::amber();
        }
        rows.append({item, tint});
    }
    return rows;
}

}  // namespace glimmet::shortcutLooks
