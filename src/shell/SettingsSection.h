#pragma once

#include <QString>

#include <optional>

namespace glimmet {

// The panes of the settings window, in order; the stored text is the case name.
enum class SettingsSection { general, connections, storage, shortcuts };

QString settingsSectionName(SettingsSection section);
std::optional<SettingsSection> settingsSectionFromName(const QString& name);
// The pane's title as the window shows it.
QString settingsSectionTitle(SettingsSection section);

}  // namespace glimmet
