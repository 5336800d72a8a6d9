#pragma once

#include "studio/ShortcutRows.h"

#include <QColor>
#include <QList>

#include <optional>

namespace glimmet {

// One row of the keyboard help as drawn: its item and, when highlighted, the tint of its fill and outline.
struct ShortcutRowLook {
    ShortcutItem item;
    std::optional<QColor> tint;  // none unless highlighted

    bool highlighted() const { return tint.has_value(); }
    bool operator==(const ShortcutRowLook&) const = default;
};

namespace shortcutLooks {

// Red for the destructive commands, amber for every other; only the highlighted row shows it.
QList<ShortcutRowLook> looks(const QList<ShortcutItem>& items, const QString& highlighted);

}  // namespace shortcutLooks

}  // namespace glimmet
