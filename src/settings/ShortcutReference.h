#pragma once

#include "kit/GlimmetGlyph.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace glimmet {

// The filter of the Shortcuts pane; the stored text is also the segment's title.
enum class ShortcutReferenceContext { all, basics, live, editor, shelf };

inline constexpr ShortcutReferenceContext kShortcutReferenceContexts[] = {
    ShortcutReferenceContext::all, ShortcutReferenceContext::basics, ShortcutReferenceContext::live,
    ShortcutReferenceContext::editor, ShortcutReferenceContext::shelf};

QString shortcutReferenceContextName(ShortcutReferenceContext context);
// Exactly the five names.
std::optional<ShortcutReferenceContext> shortcutReferenceContextFromName(const QString& name);

// One cap per part of the key text between spaces; empty parts are dropped.
QStringList shortcutKeyCaps(const QString& keys);

struct ShortcutReferenceRow {
    QString title;
    QString keys;
    // The key text is one cap whatever it holds (the show/hide chord's label).
    bool wholeKey = false;

    QStringList caps() const { return wholeKey ? QStringList{keys} : shortcutKeyCaps(keys); }
    bool operator==(const ShortcutReferenceRow&) const = default;
};

struct ShortcutReferenceGroup {
    QString title;
    GlimmetGlyph glyph;
    QList<ShortcutReferenceRow> rows;
    bool operator==(const ShortcutReferenceGroup&) const = default;
};

// Every group in order. Two rows follow the app: the first shows the show/hide chord's label, and the
// Option-Return row is named after what Option-Return does under the agent-details preference.
QList<ShortcutReferenceGroup> shortcutReferenceGroups(const QString& chordLabel, bool includeAgentDetails);
// Whether a group shows under a filter.
bool shortcutGroupShows(const QString& groupTitle, ShortcutReferenceContext context);

}  // namespace glimmet
