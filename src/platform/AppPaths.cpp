#include "platform/AppPaths.h"

#include <QDir>

namespace glimmet {

namespace {

// XDG base folders must be absolute; a relative value is ignored, as the XDG base directory rules ask.
QString xdgFolder(const char* variable, const QString& fallback) {
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value)) return QDir::cleanPath(value);
    return QDir::homePath() + fallback;
}

}  // namespace

QString appDataFolder() {
    return xdgFolder("XDG_DATA_HOME", QStringLiteral("/.local/share")) + u'/' + QLatin1String(kBundleIdentifier);
}

QString defaultCapturesFolder() { return appDataFolder() + QStringLiteral("/Captures"); }

QString configHome() { return xdgFolder("XDG_CONFIG_HOME", QStringLiteral("/.config")); }

QString appConfigFolder() { return configHome() + u'/' + QLatin1String(kBundleIdentifier); }

}  // namespace glimmet
