#pragma once

#include <QString>

class QWidget;

namespace glimmet {

// What the kit's widgets tell assistive technology beyond a name and a description (`setAccessibleName`,
// `setAccessibleDescription`): a value (a running time), being selected, a press action, and being hidden
// altogether.
struct KitAccessibility {
    KitAccessibility() = delete;

    // Call first thing in the constructor, before a name is set: Qt keeps the first accessible interface it
    // makes for a widget.
    static void manage(QWidget* widget);
    // As `manage`, for a slider-like element whose increase and decrease actions call the widget's invokable
    // `accessibilityIncrement()` and `accessibilityDecrement()`.
    static void manageAdjustable(QWidget* widget);
    // As `manage`, for an element that acts as a button without being a `QAbstractButton` (a gallery card that
    // paints itself): its press action calls the widget's invokable `accessibilityPress()`, and it reports
    // being selected as `setSelected` says.
    static void manageButton(QWidget* widget);
    static void setSelected(QWidget* widget, bool selected);
    static bool isSelected(const QWidget* widget);
    static void setValue(QWidget* widget, const QString& value);
    static QString value(const QWidget* widget);
    // The widget is left out of the accessibility tree's visible elements.
    static void hide(QWidget* widget) { setHidden(widget, true); }
    static void setHidden(QWidget* widget, bool hidden);
    static bool isHidden(const QWidget* widget);
};

}  // namespace glimmet
