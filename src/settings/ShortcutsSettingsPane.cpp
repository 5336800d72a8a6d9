/*
 * Builds the shortcut reference as a filter control followed by one settings group per table
 * entry. The widgets are created once: choosing a filter only hides or shows groups, and a change
 * of chord or agent-details preference goes through followStudio(), which updates texts in place.
 * m_groups and m_rows are filled together, so they share the table's order.
 */
#include "settings/ShortcutsSettingsPane.h"

#include "settings/SegmentedControl.h"
#include "settings/SettingsGroup.h"
#include "settings/ShortcutRow.h"
#include "store/AppSettings.h"
#include "studio/Studio.h"

namespace glimmet {

namespace {

constexpr int kRowPadding = 7;

// Segment order is the order of kShortcutReferenceContexts, which lets a segment's index select
// its context.
QStringList contextNames() {
    QStringList names;
    for (ShortcutReferenceContext context : kShortcutReferenceContexts) names << shortcutReferenceContextName(context);
    return names;
}

}  // namespace

ShortcutsSettingsPane::ShortcutsSettingsPane(Studio& studio, QWidget* parent)
    : SettingsForm(parent),
      m_studio(studio),
      m_filter(new SegmentedControl(QStringLiteral("Show shortcuts"), contextNames())) {
    addItem(m_filter);
    for (const ShortcutReferenceGroup& reference :
         shortcutReferenceGroups(studio.chord().shownLabel(), studio.settings().includeAgentDetails())) {
        auto* group = new SettingsGroup(reference.title, reference.glyph, kRowPadding);
        QList<ShortcutRow*> rows;
        for (const ShortcutReferenceRow& line : reference.rows) {
            auto* row = new ShortcutRow(line.title, line.caps());
            group->addRow(row);
            rows.append(row);
        }
        addItem(group);
        m_groups.append(group);
        m_rows.append(rows);
    }
    connect(m_filter, &SegmentedControl::currentChanged, this,
            [this](int index) { setContext(kShortcutReferenceContexts[index]); });
    connect(&studio, &Studio::chordChanged, this, &ShortcutsSettingsPane::followStudio);
    connect(&studio.settings(), &AppSettings::includeAgentDetailsChanged, this, &ShortcutsSettingsPane::followStudio);
}

void ShortcutsSettingsPane::setContext(ShortcutReferenceContext context) {
    m_context = context;
    // The array lists the enumerators in declaration order, so the enum value doubles as the
    // segment index.
    m_filter->setCurrent(int(context));
    for (SettingsGroup* group : m_groups) group->setHidden(!shortcutGroupShows(group->title(), context));
}

QStringList ShortcutsSettingsPane::shownGroupTitles() const {
    QStringList titles;
    // isHidden() reports the group's own state; isVisible() would be false for all of them while
    // the pane is off screen.
    for (SettingsGroup* group : m_groups)
        if (!group->isHidden()) titles << group->title();
    return titles;
}

void ShortcutsSettingsPane::followStudio() {
    const auto references =
        shortcutReferenceGroups(m_studio.chord().shownLabel(), m_studio.settings().includeAgentDetails());
    // Rows are matched by position alone, and the bounds stop the loops at the shorter side.
    for (qsizetype g = 0; g < references.size() && g < m_rows.size(); ++g) {
        for (qsizetype r = 0; r < references[g].rows.size() && r < m_rows[g].size(); ++r) {
            ShortcutRow* row = m_rows[g][r];
            const ShortcutReferenceRow& line = references[g].rows[r];
            // Comparing first spares unchanged rows a new accessible name and another layout pass.
            if (row->title() != line.title) row->setTitle(line.title);
            if (row->caps() != line.caps()) row->setCaps(line.caps());
        }
    }
}

}  // namespace glimmet
