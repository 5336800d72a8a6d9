/*
 * Pairs a shown flag, which flips at once, with a progress value that animates after it towards 1
 * or 0. Both feed `frame`, and a change in either is announced through `changed`.
 */
#include "kit/TransitionPresence.h"

namespace glimmet {

TransitionPresence::TransitionPresence(bool shown, ContentTransition transition, QObject* parent, Animator* animator)
    : QObject(parent), m_transition(std::move(transition)), m_progress(shown ? 1 : 0, this, animator), m_shown(shown) {
    connect(&m_progress, &AnimatedValue::valueChanged, this, &TransitionPresence::changed);
}

void TransitionPresence::setShown(bool shown, const Animation& driving) {
    if (shown == m_shown) return;
    m_shown = shown;
    if (shown)
        m_progress.animateTo(1, driving);
    else
        m_progress.animateTo(0, m_transition.removalAnimation.value_or(driving));
    // The flag alone changes what `frame` returns, so listeners are told even before the progress
    // moves.
    emit changed();
}

TransitionFrame TransitionPresence::frame(const QRectF& bounds) const {
    // Turning back midway switches between the insertion and removal transitions at the current
    // progress.
    return transitionFrame(m_shown ? m_transition.insertion : m_transition.removal, bounds, m_progress.value());
}

}  // namespace glimmet
