/*
 * Builds the descriptions of motion that `AnimatedValue` runs and computes the progress of its
 * timing curves. Springs are stored as mass, stiffness and damping whichever way they were
 * specified, so the integrator needs one form only. Curves store just their duration, and their
 * shape comes from the two progress functions at the end.
 */
#include "kit/Animation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace glimmet {

Animation Animation::interpolatingSpring(double mass, double stiffness, double damping) {
    Animation a;
    a.kind = Kind::spring;
    a.mass = mass;
    a.stiffness = stiffness;
    a.damping = damping;
    return a;
}

Animation Animation::spring(double response, double dampingFraction) {
    // For response 0.3 and fraction 0.86, omega is about 20.9, giving stiffness about 439 and
    // damping about 36. The floor keeps a zero response from dividing by zero.
    const double omega = 2 * std::numbers::pi / std::max(response, 1e-3);
    return interpolatingSpring(1, omega * omega, 2 * dampingFraction * omega);
}

Animation Animation::easeOut(double seconds) {
    Animation a;
    a.kind = Kind::easeOut;
    a.duration = seconds;
    return a;
}

Animation Animation::easeInOut(double seconds) {
    Animation a;
    a.kind = Kind::easeInOut;
    a.duration = seconds;
    return a;
}

const Animation& Animation::island() {
    static const Animation island = interpolatingSpring(1, 360, 33);
    return island;
}

const Animation& Animation::standard() {
    static const Animation standard = spring(0.3, 0.86);
    return standard;
}

namespace {

// A cubic Bézier timing curve from (0,0) to (1,1): solve bx(t) = x, return by(t).
double bezierProgress(double x, double x1, double y1, double x2, double y2) {
    x = std::clamp(x, 0.0, 1.0);
    auto bez = [](double t, double p1, double p2) {
        const double u = 1 - t;
        return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
    };
    // Bisection works because x never falls as t grows when both control x values lie within 0…1,
    // as they do for the callers below. It starts from t = x and stops when close enough, or after
    // 60 halvings.
    double lo = 0, hi = 1, t = x;
    for (int i = 0; i < 60; ++i) {
        const double bx = bez(t, x1, x2);
        if (std::abs(bx - x) < 1e-9) break;
        if (bx < x)
            lo = t;
        else
            hi = t;
        t = (lo + hi) / 2;
    }
    return bez(t, y1, y2);
}

}  // namespace

// Fast at first: half the time gives about 0.68 of the way.
double easeOutProgress(double x) { return bezierProgress(x, 0.0, 0.0, 0.58, 1.0); }

// Symmetric about the middle: half the time gives half the way.
double easeInOutProgress(double x) { return bezierProgress(x, 0.42, 0.0, 0.58, 1.0); }

}  // namespace glimmet
