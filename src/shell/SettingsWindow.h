#pragma once

#include "shell/SettingsSection.h"

#include <QWidget>

class QLabel;
class QListWidget;

namespace glimmet {

// The settings window: an ordinary window with its four panes, built once and kept when closed. Until
// the panes' own views arrive each pane shows only its title.
class SettingsWindow final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsWindow(QWidget* parent = nullptr);

    // Shows a fresh pane for the section.
    void openAt(SettingsSection section);
    SettingsSection section() const { return m_section; }

private:
    QListWidget* m_panes;
    QWidget* m_page = nullptr;
    SettingsSection m_section = SettingsSection::general;
};

}  // namespace glimmet
