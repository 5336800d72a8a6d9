#pragma once

#include "kit/Animation.h"

#include <QRectF>
#include <QTransform>

#include <optional>

namespace glimmet {

enum class TransitionAnchor { center, top, bottom };

// The state a view is in at the far end of its transition: before it arrives, or when it has left.
struct TransitionEdge {
    double scale = 1;
    TransitionAnchor anchor = TransitionAnchor::center;
    double offsetY = 0;  // points, positive downward
    double opacity = 0;
    bool operator==(const TransitionEdge&) const = default;
};

// How a control or a stage comes into and leaves its place. Insertion follows the animation of the change that
// inserts it; removal runs its own animation when it has one.
struct ContentTransition {
    TransitionEdge insertion;
    TransitionEdge removal;
    std::optional<Animation> removalAnimation;

    // Fade in and out, nothing else.
    static ContentTransition opacity();
    // Symmetric scale about the centre combined with a fade (the spinner and keycap of the action button).
    static ContentTransition scaleAndFade(double scale);
    // A control that comes into or leaves a bar or a button label.
    static ContentTransition controlReveal(bool reduceMotion);
    // A whole stage or panel of the island swapped for another.
    static ContentTransition islandMorph(bool reduceMotion);

    bool fadesOnly() const;
    bool operator==(const ContentTransition&) const = default;
};

// Where a view painted in `bounds` stands at `presence` (0: at the edge, 1: in place).
struct TransitionFrame {
    QTransform transform;
    double opacity = 1;
};
TransitionFrame transitionFrame(const TransitionEdge& edge, const QRectF& bounds, double presence);

}  // namespace glimmet
