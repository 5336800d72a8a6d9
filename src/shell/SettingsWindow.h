#pragma once

#include "settings/StorageSettingsPane.h"
#include "shell/SettingsSection.h"

#include <QPointer>
#include <QWidget>

namespace glimmet {

class GlimmetSettingsView;
class Studio;

// The one settings window, built on first use and kept when closed. Every opening installs a new view
// on the requested section, so each pane starts from its first state.
class SettingsWindow final : public QWidget {
    Q_OBJECT
public:
    // `openFolder` opens a folder on the desktop; by default QDesktopServices does.
    explicit SettingsWindow(Studio& studio, StorageSettingsPane::OpenFolder openFolder = {}, QWidget* parent = nullptr);
    ~SettingsWindow() override;

    // Shows a fresh view on the section.
    void openAt(SettingsSection section);
    SettingsSection section() const;
    QWidget* pane() const;
    GlimmetSettingsView* view() const { return m_view; }

    void showPrivacyPolicy();
    QWidget* privacyWindow() const { return m_privacy; }

private:
    Studio& m_studio;
    StorageSettingsPane::OpenFolder m_openFolder;
    GlimmetSettingsView* m_view = nullptr;
    QPointer<QWidget> m_privacy;
};

}  // namespace glimmet
