#include "shell/QtScreens.h"

#include "platform/KeyCodes.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace glimmet {

QPointF QtScreens::pointer() const { return QCursor::pos(); }

QRectF QtScreens::visibleFrameUnderPointer() const {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? QRectF(screen->availableGeometry()) : QRectF();
}

unsigned QtScreens::currentModifiers() const { return modifierFlagsForQt(QGuiApplication::queryKeyboardModifiers()); }

}  // namespace glimmet
