#pragma once

#include <QAbstractButton>

namespace glimmet {

// A borderless text button in the link colour of the window's appearance, underlined under the pointer.
// The colour follows the scheme rather than the palette's link role, which many palettes leave dark blue.
class SettingsLinkButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit SettingsLinkButton(const QString& title, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QColor color() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

}  // namespace glimmet
