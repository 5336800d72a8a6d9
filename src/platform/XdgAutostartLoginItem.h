#pragma once

#include "platform/LoginItem.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace glimmet {

// The login item of a freedesktop session: an autostart entry
// $XDG_CONFIG_HOME/autostart/dev.kestrow.glimmet.desktop that starts the running executable.
class XdgAutostartLoginItem final : public LoginItem {
public:
    // Empty arguments stand for the standard autostart folder and the running executable.
    explicit XdgAutostartLoginItem(QString autostartFolder = {}, QString executable = {});

    Result<void> registerApp() override;
    Result<void> unregisterApp() override;
    bool isEnabled() const override;
    // An entry left by the same app run from elsewhere (installed, or from a build folder) starts this
    // executable from now on; the entry's other lines stay as the user or the desktop left them.
    Result<void> followRunningExecutable();

    QString entryPath() const;

    // The desktop entry that starts the executable, its path quoted for the Exec key; none for a
    // path that no Exec line can carry (control characters).
    static std::optional<QByteArray> desktopEntry(const QString& executable);

private:
    QString m_folder;
    QString m_executable;
};

}  // namespace glimmet
