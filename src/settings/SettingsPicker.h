#pragma once

#include <QComboBox>

class QMenu;

namespace glimmet {

// A choice of a settings row as a menu button: the current title with an up-down chevron on the settings
// capsule, opening a menu of the choices with the current one checked. It stays a combo box to the code
// around it (items, current index, `activated` on the user's choice) and only looks and pops up otherwise.
class SettingsPicker final : public QComboBox {
    Q_OBJECT
public:
    explicit SettingsPicker(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    void showPopup() override;
    void hidePopup() override;
    // The open menu, or none.
    QMenu* menu() const { return m_menu; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QMenu* m_menu = nullptr;
    bool m_hovered = false;
};

}  // namespace glimmet
