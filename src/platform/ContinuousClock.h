#pragma once

namespace glimmet {

// Seconds on a monotonic clock that keeps counting while the system sleeps (CLOCK_BOOTTIME), for
// time bases that must stay true across a suspend.
double continuousSeconds();

}  // namespace glimmet
