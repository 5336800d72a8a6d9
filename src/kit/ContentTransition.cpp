/*
 * Describes how views come and go as plain data, and turns one edge of such a description into a
 * transform and an opacity. The factories only fill in fields; transitionFrame() does the
 * arithmetic from its arguments alone.
 */
#include "kit/ContentTransition.h"

#include <algorithm>

namespace glimmet {

ContentTransition ContentTransition::opacity() { return {}; }

ContentTransition ContentTransition::scaleAndFade(double scale) {
    ContentTransition t;
    t.insertion.scale = scale;
    t.removal.scale = scale;
    return t;
}

ContentTransition ContentTransition::controlReveal(bool reduceMotion) {
    if (reduceMotion) return opacity();
    ContentTransition t;
    // Fields in order: scale, anchor, offset, opacity. The view rises from 8 points below and
    // leaves towards 8 points above.
    t.insertion = {0.9, TransitionAnchor::bottom, 8, 0};
    t.removal = {0.9, TransitionAnchor::center, -8, 0};
    t.removalAnimation = Animation::easeOut(0.09);
    return t;
}

ContentTransition ContentTransition::islandMorph(bool reduceMotion) {
    if (reduceMotion) return opacity();
    ContentTransition t;
    t.insertion = {0.94, TransitionAnchor::bottom, 16, 0};
    t.removal = {0.97, TransitionAnchor::top, -10, 0};
    t.removalAnimation = Animation::easeOut(0.12);
    return t;
}

bool ContentTransition::fadesOnly() const {
    const auto plain = [](const TransitionEdge& e) { return e.scale == 1 && e.offsetY == 0; };
    // A removal animation of its own makes the answer false even when both edges merely fade.
    return plain(insertion) && plain(removal) && !removalAnimation;
}

TransitionFrame transitionFrame(const TransitionEdge& edge, const QRectF& bounds, double presence) {
    const double p = std::clamp(presence, 0.0, 1.0);
    // For an edge scale of 0.9 and an offset of 8, a presence of 0.5 gives 0.95 and 4. The clamp
    // above stops an overshooting animation from going past the resting state.
    const double scale = edge.scale + (1 - edge.scale) * p;
    const double offset = edge.offsetY * (1 - p);
    QPointF anchor = bounds.center();
    if (edge.anchor == TransitionAnchor::top) anchor.setY(bounds.top());
    if (edge.anchor == TransitionAnchor::bottom) anchor.setY(bounds.bottom());
    // Scale about the anchor, then move by the offset.
    QTransform transform;
    transform.translate(anchor.x(), anchor.y() + offset);
    transform.scale(scale, scale);
    transform.translate(-anchor.x(), -anchor.y());
    return {transform, edge.opacity + (1 - edge.opacity) * p};
}

}  // namespace glimmet
