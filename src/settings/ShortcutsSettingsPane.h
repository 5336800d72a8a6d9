#pragma once

#include "settings/SettingsForm.h"
#include "settings/ShortcutReference.h"

#include <QList>

namespace glimmet {

class SegmentedControl;
class SettingsGroup;
class ShortcutRow;
class Studio;

// The read-only reference of the app's keys, grouped by where they apply and filtered by context. Every
// new pane starts at "All".
class ShortcutsSettingsPane : public SettingsForm {
    Q_OBJECT
public:
    explicit ShortcutsSettingsPane(Studio& studio, QWidget* parent = nullptr);

    ShortcutReferenceContext context() const { return m_context; }
    void setContext(ShortcutReferenceContext context);
    SegmentedControl* filter() const { return m_filter; }
    QList<SettingsGroup*> groups() const { return m_groups; }
    // The titles of the groups shown now, in order.
    QStringList shownGroupTitles() const;

private:
    void followStudio();

    Studio& m_studio;
    ShortcutReferenceContext m_context = ShortcutReferenceContext::all;
    SegmentedControl* m_filter;
    QList<SettingsGroup*> m_groups;
    // Row widgets in the order of the reference table, group by group.
    QList<QList<ShortcutRow*>> m_rows;
};

}  // namespace glimmet
