#pragma once

#include <cstddef>
#include <cstdint>

namespace glimmet {

// zlib's Adler-32 checksum of `size` bytes, continuing `adler` (1 to start), sixteen bytes at a time:
// the checksum of every PNG's pixel data, where zlib's byte-at-a-time loop shows.
std::uint32_t adlerChecksum(std::uint32_t adler, const std::uint8_t* data, std::size_t size);

}  // namespace glimmet
