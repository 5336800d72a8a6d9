#include "shell/QtScreens.h"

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

unsigned QtScreens::currentModifiers() const { return modifierMask(QGuiApplication::queryKeyboardModifiers()); }

unsigned QtScreens::modifierMask(Qt::KeyboardModifiers modifiers) {
    unsigned mask = 0;
    if (modifiers & Qt::ShiftModifier) mask |= kModifierShift;
    if (modifiers & Qt::ControlModifier) mask |= kModifierControl;
    if (modifiers & Qt::AltModifier) mask |= kModifierOption;
    if (modifiers & Qt::MetaModifier) mask |= kModifierCommand;
    return mask;
}

}  // namespace glimmet
