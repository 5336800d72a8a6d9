#include "studio/KeyPress.h"

#include "platform/KeyCodes.h"
#include "platform/Screens.h"

#include <QKeyEvent>

namespace glimmet {

QString KeyPress::key() const {
    if (characters == QStringLiteral("?")) return characters;
    return charactersIgnoringModifiers.toLower();
}

bool KeyPress::isArrow() const { return keyCode >= keycode::kLeft && keyCode <= keycode::kUp; }

bool KeyPress::isReturn() const { return keyCode == keycode::kReturn || keyCode == keycode::kEnter; }

KeyPress KeyPress::fromEvent(const QKeyEvent& event) {
    KeyPress press;
    press.kind = event.type() == QEvent::KeyRelease ? Kind::up : Kind::down;
    press.keyCode = virtualKeyCodeForQtKey(event.key()).value_or(-1);
    const Qt::KeyboardModifiers held = event.modifiers();
    press.modifiers = modifierFlagsForQt(held);
    // Qt reports Shift-Tab as its own key.
    if (event.key() == Qt::Key_Backtab) press.modifiers |= kModifierShift;
    press.isRepeat = event.isAutoRepeat();

    // Control turns letters into control characters in text(); keep only printable text.
    const QString text = event.text();
    if (!text.isEmpty() && text.at(0).isPrint()) press.characters = text;

    // Qt's key value of a printable key is its (shifted, upper-case) character, which is what the
    // mapping needs without the other modifiers.
    const int key = event.key();
    if (key == Qt::Key_Space) {
        press.charactersIgnoringModifiers = QStringLiteral(" ");
    } else if (key > Qt::Key_Space && key <= Qt::Key_AsciiTilde) {
        QChar c(key);
        press.charactersIgnoringModifiers = (held & Qt::ShiftModifier) ? QString(c) : QString(c.toLower());
    } else if (key >= 0xA0 && key <= 0xFF && !press.characters.isEmpty()) {
        press.charactersIgnoringModifiers = press.characters;
    }
    if (press.characters.isEmpty() && !(held & (Qt::ControlModifier | Qt::MetaModifier)) &&
        !press.charactersIgnoringModifiers.isEmpty())
        press.characters = press.charactersIgnoringModifiers;
    return press;
}

}  // namespace glimmet
