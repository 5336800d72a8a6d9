/*
 * Keeps what assistive technology should learn about a widget in dynamic properties on the widget
 * itself, so no subclassing or registry is needed. The manage functions set the markers and
 * install a factory, which builds a KitAccessibleWidget for marked widgets. That interface holds
 * no copy: it reads the properties on each query, so a setter takes effect without reaching the
 * interface. Only the role is fixed when the interface is created.
 */
#include "kit/KitAccessibility.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QWidget>

namespace glimmet {

namespace {

constexpr char kValueProperty[] = "glimmetAccessibleValue";
constexpr char kHiddenProperty[] = "glimmetAccessibleHidden";
constexpr char kManagedProperty[] = "glimmetAccessible";
constexpr char kAdjustableProperty[] = "glimmetAccessibleAdjustable";
constexpr char kButtonProperty[] = "glimmetAccessibleButton";
constexpr char kSelectedProperty[] = "glimmetAccessibleSelected";

bool actsAsButton(const QWidget* widget) { return widget->property(kButtonProperty).toBool(); }

class KitAccessibleWidget : public QAccessibleWidget {
public:
    KitAccessibleWidget(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {
        if (qobject_cast<QAbstractButton*>(widget)) addControllingSignal(QStringLiteral("clicked(bool)"));
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return widget()->property(kValueProperty).toString();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // Hiding affects only what is reported here; the widget stays on screen.
        if (widget()->property(kHiddenProperty).toBool()) s.invisible = true;
        if (actsAsButton(widget())) {
            s.selectable = true;
            s.selected = widget()->property(kSelectedProperty).toBool();
        }
        return s;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        // A disabled widget offers no press. The press goes to the front, ahead of the actions the
        // base class lists.
        if ((qobject_cast<QAbstractButton*>(widget()) || actsAsButton(widget())) && widget()->isEnabled())
            names.prepend(pressAction());
        if (widget()->property(kAdjustableProperty).toBool()) names << increaseAction() << decreaseAction();
        return names;
    }

    // Checks the markers again at the moment of the call. A press on a disabled button, like an
    // unknown action, falls through to the base class.
    void doAction(const QString& action) override {
        auto* button = qobject_cast<QAbstractButton*>(widget());
        const bool adjustable = widget()->property(kAdjustableProperty).toBool();
        if (button && action == pressAction() && button->isEnabled())
            button->click();
        else if (actsAsButton(widget()) && action == pressAction() && widget()->isEnabled())
            QMetaObject::invokeMethod(widget(), "accessibilityPress");
        else if (adjustable && action == increaseAction())
            QMetaObject::invokeMethod(widget(), "accessibilityIncrement");
        else if (adjustable && action == decreaseAction())
            QMetaObject::invokeMethod(widget(), "accessibilityDecrement");
        else
            QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface* kitFactory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    // Returning null leaves the object to Qt's other factories, so widgets without the marker keep
    // their usual interface.
    if (!widget || !widget->property(kManagedProperty).toBool()) return nullptr;
    const bool button = qobject_cast<QAbstractButton*>(widget) != nullptr || actsAsButton(widget);
    // Adjustable is tested first, so a widget marked both ways becomes a slider.
    if (widget->property(kAdjustableProperty).toBool()) return new KitAccessibleWidget(widget, QAccessible::Slider);
    return new KitAccessibleWidget(widget, button ? QAccessible::Button : QAccessible::Graphic);
}

}  // namespace

void KitAccessibility::manage(QWidget* widget) {
    // The static initialiser runs once per process, however many widgets are managed.
    static const bool installed = [] {
        QAccessible::installFactory(kitFactory);
        return true;
    }();
    (void)installed;
    widget->setProperty(kManagedProperty, true);
}

void KitAccessibility::manageAdjustable(QWidget* widget) {
    // Set before manage, because the factory picks the role from this property when it creates the
    // interface.
    widget->setProperty(kAdjustableProperty, true);
    manage(widget);
}

void KitAccessibility::manageButton(QWidget* widget) {
    widget->setProperty(kButtonProperty, true);
    manage(widget);
}

void KitAccessibility::setSelected(QWidget* widget, bool selected) {
    // An unset property reads as false, so a first call with false sends no event.
    if (widget->property(kSelectedProperty).toBool() == selected) return;
    widget->setProperty(kSelectedProperty, selected);
    QAccessible::State changed;
    // The event names the bits that changed, not their new values. Listeners then read state(), so
    // the property must already be written.
    changed.selected = true;
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
}

bool KitAccessibility::isSelected(const QWidget* widget) { return widget->property(kSelectedProperty).toBool(); }

void KitAccessibility::setValue(QWidget* widget, const QString& value) {
    manage(widget);
    // Repeating a value stays silent, so a caller may set it on every tick.
    if (widget->property(kValueProperty).toString() == value) return;
    widget->setProperty(kValueProperty, value);
    QAccessibleValueChangeEvent event(widget, value);
    QAccessible::updateAccessibility(&event);
}

QString KitAccessibility::value(const QWidget* widget) { return widget->property(kValueProperty).toString(); }

void KitAccessibility::setHidden(QWidget* widget, bool hidden) {
    manage(widget);
    widget->setProperty(kHiddenProperty, hidden);
}

bool KitAccessibility::isHidden(const QWidget* widget) { return widget->property(kHiddenProperty).toBool(); }

}  // namespace glimmet
