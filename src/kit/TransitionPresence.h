#pragma once

#include "kit/AnimatedValue.h"
#include "kit/ContentTransition.h"

namespace glimmet {

// Whether one part of a view is there, and where it stands on its way in or out under a `ContentTransition`.
class TransitionPresence : public QObject {
    Q_OBJECT
public:
    TransitionPresence(bool shown, ContentTransition transition, QObject* parent = nullptr,
                       Animator* animator = nullptr);

    bool isShown() const { return m_shown; }
    // Still to be painted: shown, or on its way out.
    bool isVisible() const { return m_shown || m_progress.value() > 0; }
    double progress() const { return m_progress.value(); }

    void setTransition(const ContentTransition& transition) { m_transition = transition; }
    // Insertion follows `driving`; removal the transition's own animation when it has one.
    void setShown(bool shown, const Animation& driving);

    TransitionFrame frame(const QRectF& bounds) const;

signals:
    void changed();

private:
    ContentTransition m_transition;
    AnimatedValue m_progress;
    bool m_shown;
};

}  // namespace glimmet
