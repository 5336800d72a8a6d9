#pragma once

#include "kit/ContentTransition.h"
#include "kit/TransitionPresence.h"

#include <QPointer>
#include <QWidget>

namespace glimmet {

// Carries one live widget into and out of its place under a `ContentTransition`. The widget keeps working on
// its way (a field keeps its text and focus, a button its spring): it draws through a `TransitionEffect` while
// it moves, and draws straight once in place. A leaving widget takes neither clicks nor keys and deletes itself
// once it has gone. Belongs to the widget it carries.
class WidgetTransition final : public QObject {
    Q_OBJECT
public:
    // Starts `widget` at the far end of its insertion, or in place with `shown`.
    WidgetTransition(QWidget* widget, ContentTransition transition, bool shown, Animator* animator = nullptr);

    // The transition carrying `widget`, if one does.
    static WidgetTransition* of(const QWidget* widget);

    QWidget* widget() const { return m_widget; }
    // Arrival follows `driving`.
    void arrive(const Animation& driving);
    // Departure follows the transition's own animation when it has one, else `driving`. Gives back whether the
    // widget is still on its way; one that is gone at once may be deleted by the caller right away.
    bool leave(const Animation& driving);

    bool isLeaving() const { return m_left; }
    // 0 at the far end of the transition, 1 in place.
    double presence() const { return m_presence.progress(); }
    TransitionFrame frame() const { return m_presence.frame(m_widget->rect()); }

signals:
    // It moved, arrived, or is gone (then the widget is hidden and about to be deleted).
    void changed();

private:
    void apply();

    QWidget* m_widget;
    TransitionPresence m_presence;
    bool m_left = false;
};

}  // namespace glimmet
