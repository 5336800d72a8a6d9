/*
 * Integrates one damped spring over a frame.
 */
#include "shell/IslandSpring.h"

#include <cmath>

namespace glimmet {

bool IslandSpring::step(double dt, double stiffness, double damping) {
    const double h = dt / 4;
    for (int i = 0; i < 4; ++i) {
        velocity += ((target - value) * stiffness - damping * velocity) * h;
        value += h * velocity;
    }
    // Both must be small: a spring crossing its target at speed is close but not at rest.
    if (std::abs(velocity) < 0.6 && std::abs(target - value) < 0.12) {
        snap();
        return false;
    }
    return true;
}

}  // namespace glimmet
