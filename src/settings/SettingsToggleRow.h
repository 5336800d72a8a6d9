#pragma once

#include <QWidget>

#include <functional>
#include <optional>

namespace glimmet {

class SettingsRowLabel;
class SettingsSwitch;

// Reads and writes a flag held elsewhere (usually a preference).
struct SettingsBinding {
    std::function<bool()> read;
    std::function<void(bool)> write;
};

// A row's label and a switch bound to a flag. A flip writes the flag and then shows what the binding reads
// back, so a refused change springs back.
class SettingsToggleRow : public QWidget {
    Q_OBJECT
public:
    SettingsToggleRow(const QString& title, std::optional<QString> description, SettingsBinding isOn,
                      QWidget* parent = nullptr);

    SettingsRowLabel* label() const { return m_label; }
    SettingsSwitch* toggle() const { return m_switch; }
    bool isOn() const;
    // Shows the flag's current value; call when it changed elsewhere.
    void refresh();

private:
    SettingsRowLabel* m_label;
    SettingsSwitch* m_switch;
    SettingsBinding m_binding;
};

}  // namespace glimmet
