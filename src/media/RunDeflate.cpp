#include "media/RunDeflate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace glimmet {

namespace {

constexpr int kLiterals = 286;  // 256 bytes, the end of block and 29 lengths
constexpr int kEndOfBlock = 256;
constexpr std::size_t kMinRun = 3;
constexpr std::size_t kMaxRun = 258;
constexpr int kCodeLimit = 15;
constexpr int kLengthCodeLimit = 7;
// The order in which a block header lists the lengths of the code-length alphabet.
constexpr int kLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

struct LengthCodes {
    std::array<std::uint16_t, 29> base{};
    std::array<std::uint8_t, 29> extra{};
    std::array<std::uint8_t, kMaxRun - kMinRun + 1> symbol{};  // by length − 3, as 0 for code 257
};

constexpr LengthCodes makeLengthCodes() {
    LengthCodes codes;
    std::uint16_t length = 3;
    for (int k = 0; k < 28; ++k) {
        codes.extra[k] = std::uint8_t(k < 8 ? 0 : (k - 4) / 4);
        codes.base[k] = length;
        for (int i = 0; i < (1 << codes.extra[k]); ++i, ++length) codes.symbol[length - kMinRun] = std::uint8_t(k);
    }
    // 258 has a code of its own rather than the last of code 284's range.
    codes.base[28] = 258;
    codes.extra[28] = 0;
    codes.symbol[kMaxRun - kMinRun] = 28;
    return codes;
}
constexpr LengthCodes kLengths = makeLengthCodes();

// How many bytes from `p` (at most `limit`) equal `b`.
std::size_t runOf(const std::uint8_t* p, std::size_t limit, std::uint8_t b) {
    const std::uint64_t pattern = 0x0101010101010101ull * b;
    std::size_t run = 0;
    for (; run + 8 <= limit; run += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + run, 8);
        // Bytes load little-end first on this machine, so the lowest set bit is the first difference.
        if (const std::uint64_t differ = word ^ pattern) return run + std::size_t(std::countr_zero(differ) / 8);
    }
    while (run < limit && p[run] == b) ++run;
    return run;
}

// Huffman code lengths for the symbols' counts; returns the longest.
int huffmanLengths(const std::uint32_t* counts, int n, std::uint8_t* lengths) {
    struct Leaf {
        std::uint32_t weight;
        int symbol;
    };
    Leaf leaves[kLiterals];
    int m = 0;
    for (int i = 0; i < n; ++i) {
        lengths[i] = 0;
        if (counts[i]) leaves[m++] = {counts[i], i};
    }
    std::sort(leaves, leaves + m, [](const Leaf& a, const Leaf& b) {
        return a.weight != b.weight ? a.weight < b.weight : a.symbol < b.symbol;
    });
    // Two queues: the leaves by weight, and the joined nodes, which are made in order of weight.
    std::uint64_t weight[2 * kLiterals];
    int parent[2 * kLiterals];
    for (int i = 0; i < m; ++i) weight[i] = leaves[i].weight;
    int leaf = 0, joined = m;
    const auto lightest = [&](int made) {
        if (leaf < m && (joined >= made || weight[leaf] <= weight[joined])) return leaf++;
        return joined++;
    };
    for (int made = m; made < 2 * m - 1; ++made) {
        const int a = lightest(made), b = lightest(made);
        weight[made] = weight[a] + weight[b];
        parent[a] = parent[b] = made;
    }
    int depth[2 * kLiterals];
    int longest = 0;
    depth[2 * m - 2] = 0;
    for (int i = 2 * m - 3; i >= 0; --i) {
        depth[i] = depth[parent[i]] + 1;
        if (i < m) {
            lengths[leaves[i].symbol] = std::uint8_t(depth[i]);
            longest = std::max(longest, depth[i]);
        }
    }
    return longest;
}

// Lengths no longer than `limit` for a complete code: at least two symbols get one.
void codeLengths(const std::uint32_t* counts, int n, int limit, std::uint8_t* lengths) {
    std::uint32_t weights[kLiterals];
    std::copy_n(counts, n, weights);
    int used = int(std::count_if(weights, weights + n, [](std::uint32_t w) { return w != 0; }));
    for (int i = 0; i < n && used < 2; ++i) {
        if (!weights[i]) {
            weights[i] = 1;
            ++used;
        }
    }
    // Flattening the counts shortens the longest codes; it ends at worst with all counts equal.
    while (huffmanLengths(weights, n, lengths) > limit) {
        for (int i = 0; i < n; ++i)
            if (weights[i]) weights[i] = (weights[i] + 1) / 2;
    }
}

// Canonical codes for the lengths, bit-reversed as deflate sends them (first bit lowest).
void canonicalCodes(const std::uint8_t* lengths, int n, std::uint16_t* codes) {
    int count[kCodeLimit + 1] = {};
    for (int i = 0; i < n; ++i) ++count[lengths[i]];
    count[0] = 0;
    int next[kCodeLimit + 1] = {};
    for (int bits = 1, code = 0; bits <= kCodeLimit; ++bits) {
        code = (code + count[bits - 1]) << 1;
        next[bits] = code;
    }
    for (int i = 0; i < n; ++i) {
        if (!lengths[i]) continue;
        unsigned code = unsigned(next[lengths[i]]++), reversed = 0;
        for (int b = 0; b < lengths[i]; ++b, code >>= 1) reversed = (reversed << 1) | (code & 1);
        codes[i] = std::uint16_t(reversed);
    }
}

}  // namespace

void RunDeflate::reserve(std::size_t bytes) {
    const std::size_t used = size();
    if (used + bytes <= m_capacity) return;
    const std::size_t capacity = std::max(used + bytes, m_capacity * 2);
    auto grown = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
    if (used) std::memcpy(grown.get(), m_buffer.get(), used);
    m_buffer = std::move(grown);
    m_capacity = capacity;
    m_at = m_buffer.get() + used;
}

void RunDeflate::block(const std::uint8_t* data, std::size_t size, bool final) {
    // Tokens: a byte as itself (0–255), or a run of 3 to 258 as 256 + its length − 3.
    m_tokens.resize(std::max(m_tokens.size(), size));
    std::uint16_t* token = m_tokens.data();
    std::uint32_t counts[kLiterals] = {};
    for (std::size_t i = 0; i < size;) {
        if (i > 0 && data[i] == data[i - 1]) {
            const std::size_t run = runOf(data + i, std::min(size - i, kMaxRun), data[i - 1]);
            if (run >= kMinRun) {
                *token++ = std::uint16_t(256 + run - kMinRun);
                ++counts[kEndOfBlock + 1 + kLengths.symbol[run - kMinRun]];
                i += run;
                continue;
            }
        }
        *token++ = data[i];
        ++counts[data[i]];
        ++i;
    }
    const std::size_t tokens = std::size_t(token - m_tokens.data());
    counts[kEndOfBlock] = 1;

    std::uint8_t lengths[kLiterals];
    codeLengths(counts, kLiterals, kCodeLimit, lengths);
    std::uint16_t codes[kLiterals];
    canonicalCodes(lengths, kLiterals, codes);
    int literals = kLiterals;
    while (literals > kEndOfBlock + 1 && !lengths[literals - 1]) --literals;
    // Every run is one byte back: distance code 0, given with code 1 a bit each to make the code complete.
    constexpr int kDistances = 2;

    // The code lengths, themselves coded: 16 repeats the one before 3–6 times, 17 and 18 are 3–10
    // and 11–138 zeros.
    struct Coded {
        std::uint8_t symbol;
        std::uint8_t extra;
    };
    Coded coded[kLiterals + kDistances];
    int codedCount = 0;
    std::uint8_t all[kLiterals + kDistances];
    std::copy_n(lengths, literals, all);
    all[literals] = all[literals + 1] = 1;
    const int total = literals + kDistances;
    for (int i = 0; i < total;) {
        const std::uint8_t length = all[i];
        int run = 1;
        while (i + run < total && all[i + run] == length) ++run;
        i += run;
        if (length == 0) {
            for (; run >= 11; run -= std::min(run, 138))
                coded[codedCount++] = {18, std::uint8_t(std::min(run, 138) - 11)};
            if (run >= 3) {
                coded[codedCount++] = {17, std::uint8_t(run - 3)};
                run = 0;
            }
        } else {
            coded[codedCount++] = {length, 0};
            for (--run; run >= 3; run -= std::min(run, 6))
                coded[codedCount++] = {16, std::uint8_t(std::min(run, 6) - 3)};
        }
        for (; run > 0; --run) coded[codedCount++] = {length, 0};
    }
    std::uint32_t lengthCounts[19] = {};
    for (int i = 0; i < codedCount; ++i) ++lengthCounts[coded[i].symbol];
    std::uint8_t lengthLengths[19];
    codeLengths(lengthCounts, 19, kLengthCodeLimit, lengthLengths);
    std::uint16_t lengthCodes[19];
    canonicalCodes(lengthLengths, 19, lengthCodes);
    int listed = 19;
    while (listed > 4 && !lengthLengths[kLengthOrder[listed - 1]]) --listed;

    // At most 21 bits a token, and a header of under 600 bytes.
    reserve(tokens * 3 + 1024);
    put(final ? 1 : 0, 1);
    put(2, 2);  // dynamic Huffman codes
    put(std::uint32_t(literals - 257), 5);
    put(kDistances - 1, 5);
    put(std::uint32_t(listed - 4), 4);
    for (int k = 0; k < listed; ++k) put(lengthLengths[kLengthOrder[k]], 3);
    constexpr int kExtraBits[19] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};
    for (int i = 0; i < codedCount; ++i) {
        const Coded c = coded[i];
        put(lengthCodes[c.symbol] | (std::uint32_t(c.extra) << lengthLengths[c.symbol]),
            lengthLengths[c.symbol] + kExtraBits[c.symbol]);
    }
    for (std::size_t t = 0; t < tokens; ++t) {
        const std::uint16_t value = m_tokens[t];
        if (value < 256) {
            put(codes[value], lengths[value]);
            continue;
        }
        const std::size_t run = value - 256 + kMinRun;
        const int k = kLengths.symbol[run - kMinRun];
        const int symbol = kEndOfBlock + 1 + k;
        // The length's code, its extra bits, then distance code 0 (one 0 bit).
        put(codes[symbol] | (std::uint32_t(run - kLengths.base[k]) << lengths[symbol]),
            lengths[symbol] + kLengths.extra[k] + 1);
    }
    put(codes[kEndOfBlock], lengths[kEndOfBlock]);
}

void RunDeflate::align() {
    for (; m_count > 0; m_count -= 8) {
        *m_at++ = std::uint8_t(m_bits);
        m_bits >>= 8;
    }
    m_bits = 0;
    m_count = 0;
}

void RunDeflate::flush() {
    reserve(16);
    put(0, 3);  // not final, stored
    align();
    const std::uint8_t empty[4] = {0x00, 0x00, 0xff, 0xff};
    std::memcpy(m_at, empty, 4);
    m_at += 4;
}

void RunDeflate::finish() {
    reserve(16);
    align();
}

}  // namespace glimmet
