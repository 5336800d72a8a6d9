#include "media/Adler32.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <vector>

#include <zlib.h>

namespace glimmet {
namespace {

// The same checksum as zlib's for lengths around the sixteen-byte steps and the reduction bound, for
// bytes at their largest (where the sums grow fastest) and at random, from a fresh start or on from
// an earlier one.
TEST(Adler32, MatchesZlibAcrossStepsAndReductions) {
    QRandomGenerator random(7);
    std::vector<std::uint8_t> noise(200000), full(200000, 0xff);
    for (auto& byte : noise) byte = static_cast<std::uint8_t>(random.bounded(256));
    const std::size_t sizes[] = {0, 1, 15, 16, 17, 31, 5551, 5552, 5553, 5568, 11104, 65536, 200000};
    for (const auto* bytes : {&noise, &full}) {
        for (const std::size_t size : sizes) {
            for (const std::uint32_t start : {1u, (65520u << 16) | 65520u, (12345u << 16) | 54321u}) {
                SCOPED_TRACE(testing::Message()
                             << "size " << size << " start " << start << (bytes == &full ? " full" : ""));
                const uLong expected = adler32_z(start, bytes->data(), size);
                EXPECT_EQ(adlerChecksum(start, bytes->data(), size), std::uint32_t(expected));
            }
        }
    }
}

}  // namespace
}  // namespace glimmet
