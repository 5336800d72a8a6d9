#pragma once

#include <cstdint>

namespace glimmet {

// The movie size and bit rate for a recording whose first frame has the given pixel size.
struct RecordingGeometry {
    int width = 0;
    int height = 0;
    std::int64_t bitRate = 0;

    bool operator==(const RecordingGeometry&) const = default;
};

// H.264 needs even dimensions: each side is rounded down to even, and at least 2. The bit rate is
// 4 bits per pixel and second, never below 6 Mbit/s.
RecordingGeometry recordingGeometry(int frameWidth, int frameHeight);

}  // namespace glimmet
