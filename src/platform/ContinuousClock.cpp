/*
 * Reads the boot-time clock and folds whole seconds and nanoseconds into one double.
 */
#include "platform/ContinuousClock.h"

#include <ctime>

namespace glimmet {

double continuousSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

}  // namespace glimmet
