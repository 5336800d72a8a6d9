#pragma once

#include <QPushButton>

namespace glimmet {

// The push button of a settings row in the kit's compact capsule look, drawn here rather than by the
// desktop's style so it matches the window's other controls in light and dark. It keeps its own size;
// destructive ones read red.
class SettingsButton final : public QPushButton {
    Q_OBJECT
public:
    explicit SettingsButton(const QString& title, bool destructive = false, QWidget* parent = nullptr);

    bool isDestructive() const { return m_destructive; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The capsule behind a settings control (this button, the pickers): quiet, hovered or pressed.
    static void paintCapsule(QPainter& painter, const QRectF& rect, const QPalette& palette, bool hovered,
                             bool pressed);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool m_destructive;
    bool m_hovered = false;
};

// The small push button of a settings row. Destructive ones read red.
QPushButton* smallSettingsButton(const QString& title, bool destructive = false);

}  // namespace glimmet
