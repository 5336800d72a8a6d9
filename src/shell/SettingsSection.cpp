#include "shell/SettingsSection.h"

namespace glimmet {

QString settingsSectionName(SettingsSection section) {
    switch (section) {
        case SettingsSection::general: return QStringLiteral("general");
        case SettingsSection::connections: return QStringLiteral("connections");
        case SettingsSection::storage: return QStringLiteral("storage");
        case SettingsSection::shortcuts: return QStringLiteral("shortcuts");
    }
    return QStringLiteral("general");
}

std::optional<SettingsSection> settingsSectionFromName(const QString& name) {
    for (SettingsSection s : {SettingsSection::general, SettingsSection::connections, SettingsSection::storage,
                              SettingsSection::shortcuts}) {
        if (settingsSectionName(s) == name) return s;
    }
    return std::nullopt;
}

QString settingsSectionTitle(SettingsSection section) {
    switch (section) {
        case SettingsSection::general: return QStringLiteral("General");
        case SettingsSection::connections: return QStringLiteral("Connections");
        case SettingsSection::storage: return QStringLiteral("Storage");
        case SettingsSection::shortcuts: return QStringLiteral("Shortcuts");
    }
    return {};
}

}  // namespace glimmet
