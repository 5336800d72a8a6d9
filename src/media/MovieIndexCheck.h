#pragma once

#include <cstdint>
#include <span>

namespace glimmet::media {

// Whether the sample tables of an ISO base media file (MP4, QuickTime) claim no more entries than
// its bytes can hold. FFmpeg sizes a movie's index by what those tables claim, before it has read a
// single entry, so a forged count in a file of a few kilobytes would cost gigabytes on every open.
// Reads only box headers and the tables themselves, never past a box's end.
bool movieIndexFits(std::span<const std::uint8_t> bytes);
// The same for `size` bytes of an open file, read with pread; false when they can't be read.
bool movieIndexFits(int fd, std::int64_t size);

}  // namespace glimmet::media
