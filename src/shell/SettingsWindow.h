#pragma once

#include "shell/SettingsSection.h"

#include <QPointer>
#include <QWidget>

class QListWidget;

namespace glimmet {

class Studio;

// The settings window: an ordinary window with its four panes, built once and kept when closed. Every
// opening builds the pane anew, so it starts from its first state. Connections and Storage show only
// their titles so far. A link under the pane list opens the privacy text.
class SettingsWindow final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsWindow(Studio& studio, QWidget* parent = nullptr);
    ~SettingsWindow() override;

    // Shows a fresh pane for the section.
    void openAt(SettingsSection section);
    SettingsSection section() const { return m_section; }
    QWidget* pane() const { return m_page; }

    void showPrivacyPolicy();
    QWidget* privacyWindow() const { return m_privacy; }

private:
    Studio& m_studio;
    QListWidget* m_panes;
    QWidget* m_page = nullptr;
    QPointer<QWidget> m_privacy;
    SettingsSection m_section = SettingsSection::general;
};

}  // namespace glimmet
