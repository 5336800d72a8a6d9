#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace glimmet {

// Raw deflate (RFC 1951) that codes each byte as itself or as part of a run repeating the byte before
// it, every block with Huffman codes of its own: zlib's run-length strategy at a fraction of its cost,
// for filtered rows of pictures with large flat areas, where longer-range matching gains little.
class RunDeflate {
public:
    // `data` as one block; runs do not reach back into the blocks before.
    void block(const std::uint8_t* data, std::size_t size, bool final);
    // Ends on a byte boundary with an empty stored block, so that another stream can be joined on.
    void flush();
    // After the final block: pads the last byte.
    void finish();

    const std::uint8_t* data() const { return m_buffer.get(); }
    std::size_t size() const { return std::size_t(m_at - m_buffer.get()); }

private:
    void put(std::uint32_t bits, int count) {
        m_bits |= std::uint64_t(bits) << m_count;
        m_count += count;
        if (m_count >= 32) {
            // One store of the four bytes, low first: byte by byte, each store through the byte pointer
            // could change the coder's own members, which are read again after every one.
            std::uint32_t word = std::uint32_t(m_bits);
            if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap32(word);
            std::memcpy(m_at, &word, 4);
            m_at += 4;
            m_bits >>= 32;
            m_count -= 32;
        }
    }
    // Room for `bytes` more past the write position.
    void reserve(std::size_t bytes);
    void align();

    std::unique_ptr<std::uint8_t[]> m_buffer;
    std::size_t m_capacity = 0;
    std::uint8_t* m_at = nullptr;
    std::uint64_t m_bits = 0;
    int m_count = 0;
    std::vector<std::uint16_t> m_tokens;
};

}  // namespace glimmet
