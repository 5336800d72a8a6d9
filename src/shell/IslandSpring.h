#pragma once

namespace glimmet {

// One spring of the island shell: where it is, where it goes and how fast it moves.
struct IslandSpring {
    double value = 0;
    double target = 0;
    double velocity = 0;

    static IslandSpring resting(double value) { return {value, value, 0}; }

    // Advances by `dt` seconds in four semi-implicit Euler steps against stiffness k and damping c.
    // A spring that has come to rest snaps onto its target; returns whether it still moves.
    bool step(double dt, double stiffness, double damping);
    void snap() { *this = resting(target); }

    bool operator==(const IslandSpring&) const = default;
};

}  // namespace glimmet
