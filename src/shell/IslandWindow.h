#pragma once

#include <QRect>
#include <QRegion>
#include <QWidget>

namespace glimmet {

// The island's window: a frameless, translucent, always-on-top tool window without a taskbar entry, a large
// transparent canvas whose only part that takes the pointer is the shell inside it. It may take the
// keyboard focus. Built once and only shown and hidden, never closed.
class IslandWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCanvasWidth = 1044;
    static constexpr int kCanvasHeight = 904;

    explicit IslandWindow(QWidget* parent = nullptr);

    // Clicks outside this rectangle (window coordinates) reach the windows below; empty lets all through.
    void setInputRegion(const QRect& region);
    const QRect& inputRegion() const { return m_inputRegion; }
    // The shell's outline. Without a compositing manager the canvas around it would show as a black
    // block, so the window is then cut to this outline.
    void setShellShape(const QRegion& shape);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void applyInputRegion();
    void applyWindowState();
    void applyShellShape();

    QRect m_inputRegion;
    QRegion m_shellShape;
    bool m_cutToShell = false;
};

}  // namespace glimmet
