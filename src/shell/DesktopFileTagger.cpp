/*
 * Watches the application's show events and writes the desktop file name onto each top-level
 * window's native window once, remembering this in a dynamic property.
 */
#include "shell/DesktopFileTagger.h"

#include "shell/X11Window.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace glimmet {

DesktopFileTagger::DesktopFileTagger(QObject* parent) : QObject(parent) {
    // Without X11 the filter is never installed and the object stays idle.
    if (x11::available()) qApp->installEventFilter(this);
}

bool DesktopFileTagger::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Child widgets are skipped, as is a window that has no native handle yet.
        QWindow* window = widget && widget->isWindow() ? widget->windowHandle() : nullptr;
        // Once a window: the property stays with the native window across hide and show.
        if (window && !window->property("glimmetDesktopFileTagged").toBool()) {
            x11::setDesktopFileName(window, QGuiApplication::desktopFileName().toUtf8());
            window->setProperty("glimmetDesktopFileTagged", true);
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace glimmet
