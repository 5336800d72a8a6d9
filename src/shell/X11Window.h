#pragma once

#include <QByteArray>
#include <QRect>
#include <QRegion>

class QWindow;

namespace glimmet::x11 {

// Whether the application runs on an X11 display.
bool available();

// Sets the part of the window that takes pointer input (window coordinates, device-independent); the rest
// lets clicks through to whatever lies below. Does nothing off X11.
void setInputShape(QWindow* window, const QRect& region);

// Whether a compositing manager runs, so translucent windows show what lies below them.
bool compositing();

// Cuts the window's visible outline to the region (window coordinates, device-independent); an empty region
// gives the whole window back. Does nothing off X11.
void setBoundingShape(QWindow* window, const QRegion& region);

// Names the desktop entry the window belongs to, as GNOME (_GTK_APPLICATION_ID) and KDE
// (_KDE_NET_WM_DESKTOP_FILE) read it, so the task switcher shows the app's icon. Does nothing off X11.
void setDesktopFileName(QWindow* window, const QByteArray& name);

// Keeps the window off the taskbar and the pager. Does nothing off X11.
void skipTaskbar(QWindow* window);

}  // namespace glimmet::x11
