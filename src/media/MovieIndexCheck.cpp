/*
 * Walks the box tree of an MP4 or QuickTime file and refuses it when a table overruns its box or
 * when the tables together claim more sample bytes than the file has. Both entry points wrap their
 * input in a Reader and run one IndexWalk over it. The walk recurses through container boxes, and
 * a handler for each known table checks its bounds and records its claim in the latest track or in
 * the fragment totals. The sums are compared with the size only after the whole walk, because a
 * track's chunk count may follow the runs that need it.
 */
#include "media/MovieIndexCheck.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include <unistd.h>

namespace glimmet::media {

namespace {

using Reader = std::function<bool(std::int64_t offset, std::uint8_t* to, std::size_t count)>;

// Packs the characters in file order, so the result equals be32() of a box's type field: "trak"
// gives 0x7472616b. Being constexpr, it can serve as a case label.
constexpr std::uint32_t fourCC(const char (&t)[5]) {
    return std::uint32_t(std::uint8_t(t[0])) << 24 | std::uint32_t(std::uint8_t(t[1])) << 16 |
           std::uint32_t(std::uint8_t(t[2])) << 8 | std::uint32_t(std::uint8_t(t[3]));
}

std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

std::uint64_t be64(const std::uint8_t* p) { return std::uint64_t(be32(p)) << 32 | be32(p + 4); }

// Stands for any overflowing sum or product. It exceeds every std::int64_t file size, so a
// saturated claim cannot pass the final comparison, where a wrapped one could look small.
constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();

std::uint64_t plus(std::uint64_t a, std::uint64_t b) { return a > kMost - b ? kMost : a + b; }

std::uint64_t times(std::uint64_t a, std::uint64_t b) {
    std::uint64_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? kMost : product;
}

// FFmpeg gives up on deeper boxes itself.
constexpr int kDeepest = 16;

// One sample-to-chunk table: its runs summed up to the last one, whose length depends on the
// chunk count, which may come later.
struct ChunkRuns {
    // Turns false when a run starts at chunk 0 or not after the run before it; closed is then no
    // longer used.
    bool increasing = true;
    // Samples in all runs but the last, each run ending where the next one starts.
    std::uint64_t closed = 0;
    std::uint64_t lastFirst = 0;
    std::uint64_t lastCount = 0;
    std::uint64_t largestCount = 0;

    std::uint64_t samples(std::uint64_t chunks) const {
        // Out of order, FFmpeg repairs the runs; no chunk can hold more than the largest count.
        if (!increasing) return times(chunks, largestCount);
        // Chunks are numbered from 1, so the last run covers lastFirst to chunks inclusive. Runs
        // of 10 samples from chunk 1 and 4 from chunk 5, with 6 chunks, give closed = 40 and
        // lastChunks = 2, so 48 samples. A last run that starts beyond the final chunk adds
        // nothing.
        const std::uint64_t lastChunks = chunks + 1 > lastFirst ? chunks + 1 - lastFirst : 0;
        return plus(closed, times(lastChunks, lastCount));
    }
};

// What one track's tables claim; FFmpeg keeps the largest of these in its index or walks them.
struct Track {
    // Stays 0 until the track's hdlr box is read; sampleEntries() picks the layout of an entry by
    // it.
    std::uint32_t handler = 0;
    // When a table is repeated within a track, the larger claim is kept, so a small second table
    // cannot hide a large first one.
    std::uint64_t sizes = 0;
    std::uint64_t sampleSize = 0;
    std::uint64_t timed = 0;
    std::uint64_t composed = 0;
    std::uint64_t chunks = 0;
    std::vector<ChunkRuns> runs;

    // The bytes the claimed samples take at the least: a sample takes a byte or its constant size.
    std::uint64_t leastBytes() const {
        // The tables describe the same samples, so the largest count is taken rather than the sum:
        // sizes of 100, timed of 1000 and a sampleSize of 4 give 4000 bytes.
        std::uint64_t samples = std::max({sizes, timed, composed});
        for (const ChunkRuns& r : runs) samples = std::max(samples, r.samples(chunks));
        return times(samples, std::max<std::uint64_t>(sampleSize, 1));
    }
};

// Good for one run, since its totals are never reset. Handlers receive absolute offsets of a box's
// payload and end; returning false stops the whole walk and refuses the file, while true moves on
// to the next box.
class IndexWalk {
public:
    IndexWalk(Reader read, std::int64_t size) : m_read(std::move(read)), m_size(size) {}

    bool run() {
        // A negative size must be refused first, as the comparisons below convert it to unsigned.
        if (m_size < 0 || !walk(0, m_size, 0)) return false;
        std::uint64_t bytes = m_fragmentBytes;
        for (const Track& track : m_tracks) bytes = plus(bytes, track.leastBytes());
        // Encrypted samples are compared separately, not added, because the other tables may
        // already count them.
        return bytes <= std::uint64_t(m_size) && m_encrypted <= std::uint64_t(m_size);
    }

private:
    // Calls `visit(type, payload, end)` for each box in [begin, end), each clamped to its parent as
    // FFmpeg does; a size too small to be a box ends the list there, as it ends FFmpeg's reading.
    template <class Visit>
    bool eachBox(std::int64_t begin, std::int64_t end, Visit&& visit) {
        std::int64_t at = begin;
        // Fewer than 8 remaining bytes cannot hold a box header and are ignored.
        while (end - at >= 8) {
            std::uint8_t head[16];
            if (!m_read(at, head, 8)) return false;
            std::uint64_t size = be32(head);
            const std::uint32_t type = be32(head + 4);
            std::int64_t header = 8;
            // Size 1 announces a 64-bit size after the type, which makes the header 16 bytes; size
            // 0 means the box runs to the end of its parent.
            if (size == 1) {
                if (end - at < 16 || !m_read(at + 8, head + 8, 8)) break;
                size = be64(head + 8);
                header = 16;
            } else if (size == 0) {
                size = std::uint64_t(end - at);
            }
            // Also guarantees progress: every accepted box moves the position by at least its
            // header, so the loop ends.
            if (size < std::uint64_t(header)) break;
            // Compared as unsigned before the cast, so a 64-bit size too large for a signed offset
            // is clamped instead of turning negative.
            const std::int64_t boxEnd = size > std::uint64_t(end - at) ? end : at + std::int64_t(size);
            if (!visit(type, at, at + header, boxEnd)) return false;
            at = boxEnd;
        }
        return true;
    }

    // Boxes nested too deeply are passed over rather than refused, which bounds the recursion.
    bool walk(std::int64_t begin, std::int64_t end, int depth) {
        if (depth > kDeepest) return true;
        return eachBox(begin, end, [&](std::uint32_t type, std::int64_t, std::int64_t payload, std::int64_t boxEnd) {
            return visit(type, payload, boxEnd, depth);
        });
    }

    bool visit(std::uint32_t type, std::int64_t begin, std::int64_t end, int depth) {
        switch (type) {
            // Tables met from here on belong to this track until the next trak box; those met
            // before the first one are checked for bounds but have no track to count in.
            case fourCC("trak"): m_tracks.emplace_back(); return walk(begin, end, depth + 1);
            // A default sample size holds for one track fragment and must not leak into the next.
            case fourCC("traf"): m_defaultSize = 0; return walk(begin, end, depth + 1);
            case fourCC("moov"):
            case fourCC("moof"):
            case fourCC("mfra"):
            case fourCC("mdia"):
            case fourCC("minf"):
            case fourCC("stbl"):
            case fourCC("edts"):
            case fourCC("dinf"):
            case fourCC("mvex"):
            case fourCC("udta"):
            case fourCC("tref"):
            case fourCC("sinf"):
            case fourCC("schi"):
            case fourCC("wave"):
            case fourCC("ilst"): return walk(begin, end, depth + 1);
            case fourCC("meta"): return meta(begin, end, depth);
            case fourCC("hdlr"): return handler(begin, end);
            case fourCC("stsd"): return sampleEntries(begin, end, depth);
            case fourCC("stts"): return counted(begin, end, 8, track() ? &track()->timed : nullptr);
            case fourCC("ctts"): return counted(begin, end, 8, track() ? &track()->composed : nullptr);
            case fourCC("stsc"): return chunkRuns(begin, end);
            case fourCC("stco"): return chunkOffsets(begin, end, 4);
            case fourCC("co64"): return chunkOffsets(begin, end, 8);
            case fourCC("stss"):
            case fourCC("stps"): return table(begin, end, 8, 4);
            case fourCC("stsz"): return sampleSizes(begin, end);
            case fourCC("stz2"): return compactSampleSizes(begin, end);
            // A version 1 entry has two 64-bit fields and 4 more bytes, 20 in all; otherwise the
            // two fields are 32-bit, which gives 12.
            case fourCC("elst"): return table(begin, end, 8, version(begin, end) == 1 ? 20 : 12);
            case fourCC("sbgp"): return sampleGroups(begin, end);
            case fourCC("sgpd"): return groupDescriptions(begin, end);
            case fourCC("saiz"): return auxiliarySizes(begin, end);
            case fourCC("senc"): return encryptedSamples(begin, end);
            case fourCC("tfhd"): return fragmentDefaults(begin, end);
            case fourCC("trun"): return trackRun(begin, end);
            case fourCC("tfra"): return randomAccess(begin, end);
            // Compressed headers hide their tables; nothing the app reads is made that way.
            case fourCC("cmov"): return false;
            // Other boxes, media data among them, are skipped by their size without reading their
            // payload.
            default: return true;
        }
    }

    Track* track() { return m_tracks.empty() ? nullptr : &m_tracks.back(); }

    bool u8(std::int64_t at, std::int64_t end, std::uint8_t& value) { return end - at >= 1 && m_read(at, &value, 1); }
    bool u32(std::int64_t at, std::int64_t end, std::uint32_t& value) {
        std::uint8_t bytes[4];
        if (end - at < 4 || !m_read(at, bytes, 4)) return false;
        value = be32(bytes);
        return true;
    }
    // Gives -1 when the box has no room for a version byte.
    int version(std::int64_t begin, std::int64_t end) {
        std::uint8_t v = 0;
        return u8(begin, end, v) ? v : -1;
    }
    // The first word holds the version in its top byte and the flags in the low 24 bits; a box too
    // short for it counts as having no flags.
    std::uint32_t flags(std::int64_t begin, std::int64_t end) {
        std::uint32_t word = 0;
        return u32(begin, end, word) ? word & 0xffffff : 0;
    }

    static bool fits(std::int64_t at, std::int64_t end, std::uint64_t count, std::uint64_t entrySize) {
        // The order matters: with at past end the difference would be negative and become huge as
        // unsigned. The product saturates, so 0x40000000 entries of 8 bytes count as 8 GiB instead
        // of wrapping to 0 in 32 bits.
        return at <= end && times(count, entrySize) <= std::uint64_t(end - at);
    }

    // Reads `count` entries of `entrySize` bytes from `at`, a block at a time.
    template <class Each>
    bool eachEntry(std::int64_t at, std::uint64_t count, std::size_t entrySize, Each&& each) {
        // Limits memory to 4096 entries at once, 48 KiB for 12-byte entries, however long the
        // table is. Callers check fits() first, so the count is already bounded by the box.
        constexpr std::uint64_t kBlock = 4096;
        std::vector<std::uint8_t> block;
        while (count > 0) {
            const std::size_t n = std::size_t(std::min(count, kBlock));
            block.resize(n * entrySize);
            if (!m_read(at, block.data(), block.size())) return false;
            for (std::size_t i = 0; i < n; ++i) each(block.data() + i * entrySize);
            at += std::int64_t(block.size());
            count -= n;
        }
        return true;
    }

    // A full box whose count at `header - 4` is followed by that many entries.
    bool table(std::int64_t begin, std::int64_t end, std::int64_t header, std::uint64_t entrySize) {
        // With a header of 8 the count directly follows version and flags; with 16, another 8
        // bytes lie between them.
        std::uint32_t count = 0;
        return u32(begin + header - 4, end, count) && fits(begin + header, end, count, entrySize);
    }

    // A table whose entries start with a sample count, summed into `claimed`.
    bool counted(std::int64_t begin, std::int64_t end, std::size_t entrySize, std::uint64_t* claimed) {
        std::uint32_t count = 0;
        if (!u32(begin + 4, end, count) || !fits(begin + 8, end, count, entrySize)) return false;
        // Fitting in the box is not enough here: a single 8-byte entry can claim 4294967295
        // samples, so the claims themselves are summed. Entries of 100 and 50 samples give 150.
        std::uint64_t sum = 0;
        if (!eachEntry(begin + 8, count, entrySize, [&](const std::uint8_t* e) { sum = plus(sum, be32(e)); }))
            return false;
        if (claimed) *claimed = std::max(*claimed, sum);
        return true;
    }

    bool chunkRuns(std::int64_t begin, std::int64_t end) {
        std::uint32_t count = 0;
        if (!u32(begin + 4, end, count) || !fits(begin + 8, end, count, 12)) return false;
        ChunkRuns runs;
        bool first = true;
        const bool read = eachEntry(begin + 8, count, 12, [&](const std::uint8_t* e) {
            // The third field of the 12-byte entry does not affect the count and is left unread.
            const std::uint64_t firstChunk = be32(e), samples = be32(e + 4);
            if (!first) {
                if (firstChunk <= runs.lastFirst) runs.increasing = false;
                // Only the next run's start tells how long the previous run was. The std::min
                // keeps the difference at 0 instead of wrapping when the starts are out of order.
                runs.closed =
                    plus(runs.closed, times(firstChunk - std::min(firstChunk, runs.lastFirst), runs.lastCount));
            } else if (firstChunk < 1) {
                runs.increasing = false;
            }
            first = false;
            runs.lastFirst = firstChunk;
            runs.lastCount = samples;
            runs.largestCount = std::max(runs.largestCount, samples);
        });
        if (!read) return false;
        // Kept whole rather than reduced to a count, since leastBytes() needs the track's final
        // chunk count; an empty table claims nothing.
        if (track() && count > 0) track()->runs.push_back(runs);
        return true;
    }

    bool chunkOffsets(std::int64_t begin, std::int64_t end, std::uint64_t entrySize) {
        std::uint32_t count = 0;
        if (!u32(begin + 4, end, count) || !fits(begin + 8, end, count, entrySize)) return false;
        // The number of offsets is the number of chunks; where they point is not looked at.
        if (track()) track()->chunks = std::max<std::uint64_t>(track()->chunks, count);
        return true;
    }

    bool sampleSizes(std::int64_t begin, std::int64_t end) {
        std::uint32_t size = 0, count = 0;
        if (!u32(begin + 4, end, size) || !u32(begin + 8, end, count)) return false;
        // A nonzero size applies to all samples and no table follows, so the box cannot bound the
        // count. The claim is then held against the file size: size 2 with a count of 1000000
        // needs 2000000 bytes.
        if (size == 0 && !fits(begin + 12, end, count, 4)) return false;
        if (Track* t = track()) {
            t->sizes = std::max<std::uint64_t>(t->sizes, count);
            t->sampleSize = std::max<std::uint64_t>(t->sampleSize, size);
        }
        return true;
    }

    bool compactSampleSizes(std::int64_t begin, std::int64_t end) {
        std::uint8_t fieldBits = 0;
        std::uint32_t count = 0;
        // A field width of 0 would let any count fit in no bytes, so it is refused.
        if (!u8(begin + 7, end, fieldBits) || !u32(begin + 8, end, count) || fieldBits == 0) return false;
        // Rounded up to whole bytes: 5 samples of 4 bits are 20 bits, and (20 + 7) / 8 gives 3.
        if (!fits(begin + 12, end, plus(times(count, fieldBits), 7) / 8, 1)) return false;
        if (track()) track()->sizes = std::max<std::uint64_t>(track()->sizes, count);
        return true;
    }

    bool sampleGroups(std::int64_t begin, std::int64_t end) {
        const int v = version(begin, end);
        // Version 1 has 4 more bytes before the count, which moves the entries from offset 12 to
        // 16.
        return v >= 0 && table(begin, end, v == 1 ? 16 : 12, 8);
    }

    // An entry takes its default length, or with none at least its own length field or a byte.
    bool groupDescriptions(std::int64_t begin, std::int64_t end) {
        const int v = version(begin, end);
        std::int64_t at = begin + 8;
        std::uint32_t length = 0;
        if (v < 0 || (v == 1 && !u32(at, end, length))) return false;
        // Versions from 1 on have a 4-byte field before the count, but only in version 1 is it the
        // entries' length.
        if (v >= 1) at += 4;
        std::uint32_t count = 0;
        if (!u32(at, end, count)) return false;
        const std::uint64_t entrySize = v == 1 ? (length > 0 ? length : 4) : 1;
        return fits(at + 4, end, count, entrySize);
    }

    bool auxiliarySizes(std::int64_t begin, std::int64_t end) {
        // Flag 1 adds 8 bytes ahead of the default size.
        const std::int64_t at = begin + ((flags(begin, end) & 1) ? 12 : 4);
        std::uint8_t defaultSize = 0;
        std::uint32_t count = 0;
        if (!u8(at, end, defaultSize) || !u32(at + 1, end, count)) return false;
        // A nonzero default size replaces the table of one byte per sample, so there is nothing to
        // fit.
        return defaultSize != 0 || fits(at + 5, end, count, 1);
    }

    // Each encrypted sample is one of the file's samples; its own bytes may be none.
    bool encryptedSamples(std::int64_t begin, std::int64_t end) {
        std::uint32_t count = 0;
        if (!u32(begin + 4, end, count)) return false;
        m_encrypted = plus(m_encrypted, count);
        return true;
    }

    bool fragmentDefaults(std::int64_t begin, std::int64_t end) {
        const std::uint32_t f = flags(begin, end);
        // Without this flag the box gives no default size, and the 0 set at the start of the track
        // fragment remains.
        if (!(f & 0x10)) return true;
        // The default size follows three optional fields of 8, 4 and 4 bytes, each present only if
        // its flag is set. Flags 0x18 have just the last of them, so the size is at begin + 12.
        const std::int64_t at = begin + 8 + ((f & 0x01) ? 8 : 0) + ((f & 0x02) ? 4 : 0) + ((f & 0x08) ? 4 : 0);
        std::uint32_t size = 0;
        if (u32(at, end, size)) m_defaultSize = size;
        return true;
    }

    bool trackRun(std::int64_t begin, std::int64_t end) {
        const std::uint32_t f = flags(begin, end);
        std::uint32_t count = 0;
        if (!u32(begin + 4, end, count)) return false;
        const std::int64_t header = 8 + ((f & 0x001) ? 4 : 0) + ((f & 0x004) ? 4 : 0);
        // Each of the four flag bits in 0xf00 adds a 4-byte field per sample. Flags 0x301 give a
        // header of 12 and entries of 8 bytes; with none of these bits the entries are empty and
        // any count fits, so the byte total below is what limits it.
        const std::uint64_t entrySize = 4 * std::uint64_t(std::popcount(f & 0xf00));
        if (!fits(begin + header, end, count, entrySize)) return false;
        // Runs that list their own sizes count one byte per sample, since the sizes are not read.
        // Otherwise the default of the preceding tfhd applies: 50 samples of 100 bytes add 5000.
        const std::uint64_t size = (f & 0x200) ? 1 : std::max<std::uint64_t>(m_defaultSize, 1);
        m_fragmentBytes = plus(m_fragmentBytes, times(count, size));
        return true;
    }

    bool randomAccess(std::int64_t begin, std::int64_t end) {
        std::uint32_t lengths = 0;
        if (!u32(begin + 8, end, lengths)) return false;
        // Three 2-bit values each store a field length less one, after two fields of 8 or 4 bytes.
        // In version 0, lengths of 0 give 8 + 3 = 11 bytes, and 0x3f gives 8 + 12 = 20.
        const std::uint64_t entrySize = (version(begin, end) == 1 ? 16 : 8) + ((lengths >> 4) & 3) + 1 +
                                        ((lengths >> 2) & 3) + 1 + (lengths & 3) + 1;
        return table(begin, end, 16, entrySize);
    }

    bool handler(std::int64_t begin, std::int64_t end) {
        std::uint32_t type = 0;
        if (track() && u32(begin + 8, end, type)) track()->handler = type;
        return true;
    }

    // QuickTime's meta box holds its children at once, the ISO one after a version and flags.
    bool meta(std::int64_t begin, std::int64_t end, int depth) {
        std::uint32_t type = 0;
        // If children start at once, bytes 4 to 7 are the first child's type; otherwise they
        // belong to its size.
        const bool quickTime = u32(begin + 4, end, type) && type == fourCC("hdlr");
        return walk(quickTime ? begin : begin + 4, end, depth + 1);
    }

    // FFmpeg reads the boxes that follow a sample entry's fixed fields as it reads any other box.
    bool sampleEntries(std::int64_t begin, std::int64_t end, int depth) {
        // The depth is tested here too, because eachBox() is called directly and not through
        // walk().
        if (depth > kDeepest || !track()) return true;
        const std::uint32_t kind = track()->handler;
        return eachBox(begin + 8, end, [&](std::uint32_t, std::int64_t entry, std::int64_t, std::int64_t entryEnd) {
            if (kind == fourCC("vide")) return walk(entry + pictureFieldsEnd(entry, entryEnd), entryEnd, depth + 1);
            // Where sound fields end depends on a version FFmpeg reads one way or another, and with
            // another handler the entry's own code decides what it is.
            std::vector<std::int64_t> ends = {36, 52, 72};
            if (kind != fourCC("soun")) ends.insert(ends.end(), {16, 86});
            // Every candidate offset is walked and one refusal is enough; an offset beyond the
            // entry finds no boxes and passes.
            for (const std::int64_t fields : ends)
                if (!walk(entry + fields, entryEnd, depth + 1)) return false;
            return true;
        });
    }

    // A picture entry's fixed fields, and the colour table that follows them in old QuickTime files.
    std::int64_t pictureFieldsEnd(std::int64_t entry, std::int64_t end) {
        std::uint32_t depthAndTable = 0, start = 0, counts = 0;
        // An entry too short for this field ends before offset 86, so the walk that starts there
        // finds nothing.
        if (!u32(entry + 82, end, depthAndTable)) return 86;
        const std::uint32_t bits = depthAndTable >> 16, table = depthAndTable & 0xffff;
        const std::uint32_t colours = bits & 0x1f;
        // A colour table follows only for depths 2, 4 and 8 without the 0x20 bit and with a table
        // number of 0.
        if ((colours != 2 && colours != 4 && colours != 8) || (bits & 0x20) || table != 0) return 86;
        if (!u32(entry + 86, end, start) || !u32(entry + 90, end, counts)) return 94;
        const std::uint32_t last = counts & 0xffff;
        // The table's own 8-byte header ends at 94, and each colour takes 8 bytes: start 0 and
        // last 255 give 94 + 2048 = 2142. A range outside 0 to 255 or in reverse order skips the
        // header alone.
        return 94 + (start <= 255 && last <= 255 && last >= start ? (last - start + 1) * 8 : 0);
    }

    Reader m_read;
    std::int64_t m_size;
    std::vector<Track> m_tracks;
    // Sums the runs of all fragments, whichever track they belong to.
    std::uint64_t m_fragmentBytes = 0;
    std::uint64_t m_encrypted = 0;
    // 0 means no default was given; trackRun() then counts one byte per sample.
    std::uint64_t m_defaultSize = 0;
};

}  // namespace

bool movieIndexFits(std::span<const std::uint8_t> bytes) {
    const auto read = [bytes](std::int64_t offset, std::uint8_t* to, std::size_t count) {
        // The offset is checked before it is subtracted, so the remainder cannot wrap: 8 bytes at
        // offset 95 of 100 fail because only 5 are left.
        if (offset < 0 || std::uint64_t(offset) > bytes.size() || count > bytes.size() - std::size_t(offset))
            return false;
        std::memcpy(to, bytes.data() + offset, count);
        return true;
    };
    return IndexWalk(read, std::int64_t(bytes.size())).run();
}

bool movieIndexFits(int fd, std::int64_t size) {
    const auto read = [fd](std::int64_t offset, std::uint8_t* to, std::size_t count) {
        while (count > 0) {
            // pread leaves the descriptor's file position alone. Short reads are continued, and
            // reaching the end before count bytes is a failure, so a file shorter than the given
            // size is refused if the walk reads past its end.
            const ssize_t got = ::pread(fd, to, count, off_t(offset));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            to += got;
            offset += got;
            count -= std::size_t(got);
        }
        return true;
    };
    return IndexWalk(read, size).run();
}

}  // namespace glimmet::media
