#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <vector>

// Forging the boxes of a real movie: finding one and writing over a 32-bit field of it, as someone
// who edits a file by hand would.
namespace movieBoxes {

inline std::uint32_t be32(const QByteArray& bytes, qsizetype at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

inline void setBe32(QByteArray& bytes, qsizetype at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = char(value >> (24 - 8 * i));
}

// The offsets of every box of `type`, in file order, looking into the boxes that hold sample tables.
inline std::vector<qsizetype> find(const QByteArray& movie, const QByteArray& type, qsizetype begin = 0,
                                   qsizetype end = -1) {
    static const QList<QByteArray> holders = {"moov", "trak", "mdia", "minf", "stbl", "edts", "mvex", "moof", "traf"};
    if (end < 0) end = movie.size();
    std::vector<qsizetype> found;
    for (qsizetype at = begin; end - at >= 8;) {
        const qsizetype size = be32(movie, at);
        if (size < 8 || size > end - at) break;
        const QByteArray kind = movie.mid(at + 4, 4);
        if (kind == type) found.push_back(at);
        if (holders.contains(kind)) {
            const std::vector<qsizetype> inner = find(movie, type, at + 8, at + size);
            found.insert(found.end(), inner.begin(), inner.end());
        }
        at += size;
    }
    return found;
}

// Writes `value` over the 32-bit field `offset` bytes into the first box of `type` (its size at 0);
// false when the movie has no such box.
inline bool patch(QByteArray& movie, const QByteArray& type, qsizetype offset, std::uint32_t value) {
    const std::vector<qsizetype> boxes = find(movie, type);
    if (boxes.empty() || boxes.front() + offset + 4 > movie.size()) return false;
    setBe32(movie, boxes.front() + offset, value);
    return true;
}

inline QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Patch {
    QByteArray type;
    qsizetype offset;
    std::uint32_t value;
};

// A copy of the movie at `from` with the patches applied, written to `to`; false when one can't be.
inline bool forge(const QString& from, const QString& to, const std::vector<Patch>& patches) {
    QByteArray movie = read(from);
    if (movie.isEmpty()) return false;
    for (const Patch& p : patches)
        if (!patch(movie, p.type, p.offset, p.value)) return false;
    QFile out(to);
    return out.open(QIODevice::WriteOnly) && out.write(movie) == movie.size();
}

// A sample table that claims 89 million samples of one byte each, whatever the file holds.
inline const std::vector<Patch> kMillionsOfSamples = {{"stsz", 12, 1}, {"stsz", 16, 89'000'000}};

}  // namespace movieBoxes
