#include "kit/WidgetTransition.h"

#include "kit/TransitionEffect.h"

#include <QApplication>

namespace glimmet {

WidgetTransition::WidgetTransition(QWidget* widget, ContentTransition transition, bool shown, Animator* animator)
    : QObject(widget), m_widget(widget), m_presence(shown, std::move(transition), this, animator) {
    setObjectName(QStringLiteral("WidgetTransition"));
    connect(&m_presence, &TransitionPresence::changed, this, &WidgetTransition::apply);
    apply();
}

WidgetTransition* WidgetTransition::of(const QWidget* widget) {
    return widget ? widget->findChild<WidgetTransition*>(QStringLiteral("WidgetTransition"), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

void WidgetTransition::arrive(const Animation& driving) {
    if (!m_left) m_presence.setShown(true, driving);
}

bool WidgetTransition::leave(const Animation& driving) {
    if (m_left) return m_presence.isVisible();
    m_widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Keys typed meanwhile must not reach a widget on its way out.
    QWidget* focused = QApplication::focusWidget();
    if (focused && (focused == m_widget || m_widget->isAncestorOf(focused))) focused->clearFocus();
    m_widget->setFocusPolicy(Qt::NoFocus);
    for (QWidget* child : m_widget->findChildren<QWidget*>()) child->setFocusPolicy(Qt::NoFocus);
    m_left = true;
    // One that never set out is gone at once.
    if (m_presence.isShown())
        m_presence.setShown(false, driving);
    else
        apply();
    return m_presence.isVisible();
}

void WidgetTransition::apply() {
    if (m_left && !m_presence.isVisible()) {
        // Gone: off screen at once, deleted once the signal that brought it here has returned.
        m_widget->hide();
        TransitionEffect::apply(m_widget, {});
        emit changed();
        m_widget->deleteLater();
        return;
    }
    TransitionEffect::apply(m_widget, frame());
    emit changed();
}

}  // namespace glimmet
