#pragma once

#include "shell/DesktopFileReveal.h"
#include "shell/SettingsSection.h"
#include "shell/SettingsWindow.h"

#include <QObject>
#include <QPointer>

namespace glimmet {

class Studio;

// Answers the controller's requests that need the desktop: the settings window, opened at a pane (built
// once, kept when closed; the island goes away first), and showing captures in the file manager.
class StudioRequests final : public QObject {
    Q_OBJECT
public:
    // `openFolder` opens a folder on the desktop; by default QDesktopServices does.
    explicit StudioRequests(Studio& studio, DesktopFileReveal::OpenFolder openFolder = {}, QObject* parent = nullptr);
    ~StudioRequests() override;

    void openSettings(SettingsSection section);
    SettingsWindow* settingsWindow() const { return m_settingsWindow; }
    DesktopFileReveal& reveal() const { return *m_reveal; }

private:
    Studio& m_studio;
    DesktopFileReveal::OpenFolder m_openFolder;
    QPointer<SettingsWindow> m_settingsWindow;
    DesktopFileReveal* m_reveal;
};

}  // namespace glimmet
