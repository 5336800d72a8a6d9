/*
 * Turns a microphone level into an animated hairline. setLevel keeps the reported level and sends
 * m_shown towards it; each step of m_shown triggers a repaint, and paintEvent derives opacity and
 * width from that animated value, not from m_level.
 */
#include "kit/MicrophoneOutline.h"

#include "kit/Animator.h"
#include "kit/GlassSurface.h"
#include "kit/GlimmetColor.h"
#include "kit/KitAccessibility.h"

#include <QPainter>

#include <algorithm>

namespace glimmet {

MicrophoneOutline::MicrophoneOutline(QWidget* parent) : QWidget(parent), m_shown(0, this) {
    KitAccessibility::hide(this);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    connect(&m_shown, &AnimatedValue::valueChanged, this, qOverload<>(&QWidget::update));
}

void MicrophoneOutline::setLevel(float level) {
    if (level == m_level) return;
    m_level = level;
    m_shown.animateTo(level, Animation::easeOut(0.09));
    emit levelChanged();
}

qreal MicrophoneOutline::strokeOpacity(qreal level) { return 0.42 + 0.58 * level; }

qreal MicrophoneOutline::strokeWidth(qreal level, bool reduceMotion) { return reduceMotion ? 1.5 : 1 + 2 * level; }

void MicrophoneOutline::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Levels are stored as given and limited only here. A shown level of 0.5 gives opacity 0.71
    // and width 2.
    const qreal level = std::clamp(m_shown.value(), 0.0, 1.0);
    const Animator* animator = m_shown.animator();
    // Without an animator the width follows the level.
    const bool reduce = animator && animator->reduceMotion();
    GlassSurface::paintHairline(painter, rect(), withOpacity(GlimmetColor::red(), strokeOpacity(level)), std::nullopt,
                                strokeWidth(level, reduce));
}

}  // namespace glimmet
