/*
 * Keeps the transparent canvas window and limits which part of it takes clicks and, without
 * compositing, which part exists on screen. The setters store their region before trying to pass
 * it to X11, which needs a native window; showEvent passes the stored values on again, so regions
 * set before the first show still take effect.
 */
#include "shell/IslandWindow.h"

#include "shell/X11Window.h"

#include <QWindow>

namespace glimmet {

IslandWindow::IslandWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setWindowTitle(QStringLiteral("Glimmet"));
    resize(kCanvasWidth, kCanvasHeight);
}

void IslandWindow::setInputRegion(const QRect& region) {
    m_inputRegion = region;
    applyInputRegion();
}

void IslandWindow::setShellShape(const QRegion& shape) {
    m_shellShape = shape;
    // Under compositing the outline is only remembered, ready for a later show that finds no
    // compositor.
    if (m_cutToShell) applyShellShape();
}

void IslandWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    applyWindowState();
    applyInputRegion();
    // A compositing manager may have come or gone since the last time.
    const bool cut = x11::available() && !x11::compositing();
    if (cut != m_cutToShell) {
        m_cutToShell = cut;
        // Compositing is back, so the empty region lifts the earlier cut.
        if (!cut) x11::setBoundingShape(windowHandle(), {});
    }
    if (m_cutToShell) applyShellShape();
}

void IslandWindow::applyShellShape() {
    if (!windowHandle() || !testAttribute(Qt::WA_WState_Created)) return;
    // An empty outline would give the whole window back; keep a single point instead.
    x11::setBoundingShape(windowHandle(), m_shellShape.isEmpty() ? QRegion(0, 0, 1, 1) : m_shellShape);
}

void IslandWindow::applyInputRegion() {
    if (!windowHandle() || !testAttribute(Qt::WA_WState_Created)) return;
    x11::setInputShape(windowHandle(), m_inputRegion);
}

void IslandWindow::applyWindowState() {
    if (!windowHandle()) return;
    x11::skipTaskbar(windowHandle());
}

}  // namespace glimmet
