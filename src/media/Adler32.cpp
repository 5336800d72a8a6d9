#include "media/Adler32.h"

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace glimmet {

namespace {

constexpr std::uint32_t kModulus = 65521;
// The most bytes summed before reducing, as zlib's own bound keeps the sums in 32 bits.
constexpr std::size_t kMostBytes = 5552;

#ifdef __SSE2__
std::uint64_t laneSum(__m128i lanes) {
    alignas(16) std::uint32_t values[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(values), lanes);
    return std::uint64_t(values[0]) + values[1] + values[2] + values[3];
}
#endif

}  // namespace

std::uint32_t adlerChecksum(std::uint32_t adler, const std::uint8_t* data, std::size_t size) {
    std::uint32_t a = adler & 0xffff, b = adler >> 16;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    // Within sixteen bytes, byte i adds 16 − i times to the second sum.
    const __m128i firstWeights = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
    const __m128i lastWeights = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
    while (size >= 16) {
        const std::size_t blocks = std::min(size, kMostBytes) / 16;
        __m128i bytes = zero, before = zero, weighted = zero;
        for (std::size_t k = 0; k < blocks; ++k, data += 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
            // Each block adds the bytes of all the blocks before it sixteen times over.
            before = _mm_add_epi32(before, bytes);
            bytes = _mm_add_epi32(bytes, _mm_sad_epu8(block, zero));
            weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(block, zero), firstWeights));
            weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(block, zero), lastWeights));
        }
        size -= blocks * 16;
        const std::uint64_t second =
            std::uint64_t(b) + std::uint64_t(a) * blocks * 16 + 16 * laneSum(before) + laneSum(weighted);
        a = std::uint32_t((a + laneSum(bytes)) % kModulus);
        b = std::uint32_t(second % kModulus);
    }
#endif
    while (size > 0) {
        const std::size_t chunk = std::min(size, kMostBytes);
        size -= chunk;
        for (const std::uint8_t* end = data + chunk; data < end; ++data) {
            a += *data;
            b += a;
        }
        a %= kModulus;
        b %= kModulus;
    }
    return (b << 16) | a;
}

}  // namespace glimmet
