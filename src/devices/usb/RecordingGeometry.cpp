/*
 * Integer division turns a frame size into encoder settings: 1179 by 2556 becomes 1178 by 2556 at
 * 12,043,872 bit/s.
 */
#include "devices/usb/RecordingGeometry.h"

#include <algorithm>

namespace glimmet {

RecordingGeometry recordingGeometry(int frameWidth, int frameHeight) {
    const int w = std::max(2, frameWidth / 2 * 2);
    const int h = std::max(2, frameHeight / 2 * 2);
    return {w, h, std::max<std::int64_t>(6'000'000, std::int64_t(4) * w * h)};
}

}  // namespace glimmet
