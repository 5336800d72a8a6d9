#pragma once

namespace glimmet {

// How a value travels to a new target: at once, along a damped spring, or along an ease-out curve of fixed
// length (ease-out or ease-in-out). A plain value; `AnimatedValue` runs it.
struct Animation {
    enum class Kind { immediate, spring, easeOut, easeInOut };

    Kind kind = Kind::immediate;
    double mass = 1;       // spring
    double stiffness = 0;  // spring
    double damping = 0;    // spring
    double duration = 0;   // curves, seconds

    static Animation none() { return {}; }
    // A spring by mass, stiffness and damping, starting from the value's current velocity.
    static Animation interpolatingSpring(double mass, double stiffness, double damping);
    // A spring by its period in seconds and damping fraction (1 = critically damped), of mass 1.
    static Animation spring(double response, double dampingFraction);
    // The standard ease-out curve (control points 0,0 and 0.58,1) over `seconds`.
    static Animation easeOut(double seconds);
    // The standard ease-in-out curve (control points 0.42,0 and 0.58,1) over `seconds`.
    static Animation easeInOut(double seconds);

    // The island's spring for content changes: mass 1, stiffness 360, damping 33.
    static const Animation& island();
    // The spring views and the controller use for their own state changes: response 0.3 s, damping fraction 0.86.
    static const Animation& standard();

    bool isImmediate() const { return kind == Kind::immediate; }
    bool isCurve() const { return kind == Kind::easeOut || kind == Kind::easeInOut; }
    bool operator==(const Animation&) const = default;
};

// Progress 0…1 of the ease-out curve at time fraction `x` 0…1.
double easeOutProgress(double x);
// Progress 0…1 of the ease-in-out curve at time fraction `x` 0…1.
double easeInOutProgress(double x);

}  // namespace glimmet
