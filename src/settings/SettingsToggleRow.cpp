/*
 * Lays out a label beside a switch and keeps the switch in step with a flag reached through the
 * binding. A click writes the flag first and then refreshes from it, so the flag decides what is
 * shown.
 */
#include "settings/SettingsToggleRow.h"

#include "settings/SettingsRowLabel.h"
#include "settings/SettingsSwitch.h"

#include <QHBoxLayout>

namespace glimmet {

SettingsToggleRow::SettingsToggleRow(const QString& title, std::optional<QString> description, SettingsBinding isOn,
                                     QWidget* parent)
    : QWidget(parent),
      m_label(new SettingsRowLabel(title, std::nullopt, SettingsStatusBadge::Tone::neutral, std::move(description))),
      m_switch(new SettingsSwitch(title)),
      m_binding(std::move(isOn)) {
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(16);
    line->addWidget(m_label, 1);
    line->addWidget(m_switch, 0, Qt::AlignVCenter);
    refresh();
    // Uses clicked rather than toggled, because setChecked in refresh() does not emit clicked and
    // so cannot cause another write.
    connect(m_switch, &QAbstractButton::clicked, this, [this](bool on) {
        if (m_binding.write) m_binding.write(on);
        refresh();
    });
}

bool SettingsToggleRow::isOn() const { return m_switch->isChecked(); }

void SettingsToggleRow::refresh() {
    // Without a read function the switch shows off.
    const bool on = m_binding.read && m_binding.read();
    if (on != m_switch->isChecked()) m_switch->setChecked(on);
}

}  // namespace glimmet
