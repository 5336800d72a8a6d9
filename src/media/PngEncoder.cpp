#include "media/PngEncoder.h"

#include "media/Adler32.h"
#include "media/RunDeflate.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageWriter>
#include <QThreadPool>
#include <QtConcurrent>
#include <QtEndian>

#include <zlib.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define GLIMMET_ROW_SHUFFLE 1
#endif

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace glimmet {

namespace {

constexpr int kMaxStrips = 8;
// Below this a strip costs more in start-up than it saves.
constexpr int kMinStripRows = 128;
constexpr int kUpFilter = 2;
// Rows filtered and compressed at a time by runs: small enough to stay in the cache.
constexpr int kRunRows = 64;

QThreadPool& encoderPool() {
    static QThreadPool* pool = [] {
        auto* created = new QThreadPool;
        created->setObjectName(QStringLiteral("dev.kestrow.glimmet.png-encoder"));
        created->setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, kMaxStrips));
        return created;
    }();
    return *pool;
}

void appendChunk(QByteArray& png, const char* type, const QByteArray& data) {
    char length[4];
    qToBigEndian(static_cast<quint32>(data.size()), length);
    png.append(length, 4);
    png.append(type, 4);
    png.append(data);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    crc = crc32_z(crc, reinterpret_cast<const Bytef*>(data.constData()), static_cast<z_size_t>(data.size()));
    char sum[4];
    qToBigEndian(static_cast<quint32>(crc), sum);
    png.append(sum, 4);
}

struct Strip {
    int firstRow = 0;
    int endRow = 0;
    QByteArray deflated;  // raw deflate, ending at a full flush (the last one at the stream's end)
    uLong adler = 1;
    qint64 rawLength = 0;
    bool ok = false;
};

// Each byte of `a` less the same byte of `b`, modulo 256, without borrowing from its neighbour.
inline quint32 bytewiseDifference(quint32 a, quint32 b) {
    return ((a | 0x80808080u) - (b & 0x7f7f7f7fu)) ^ ((a ^ ~b) & 0x80808080u);
}

#ifdef GLIMMET_ROW_SHUFFLE
// The first pixels of an RGB row, four at a time: the bytes less those above (a byte at a time, which
// is the same difference taken before or after reordering), B, G, R, A turned into R, G, B. Each store
// writes sixteen bytes for twelve, so it stops while the next pixels' bytes are still to come; returns
// how many pixels it did.
__attribute__((target("ssse3"))) int filterRgbShuffled(const quint32* in, const quint32* up, int width,
                                                       unsigned char* to) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    int x = 0;
    for (; 3 * x + 16 <= 3 * width; x += 4) {
        __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        if (up) pixels = _mm_sub_epi8(pixels, _mm_loadu_si128(reinterpret_cast<const __m128i*>(up + x)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 3 * x), _mm_shuffle_epi8(pixels, order));
    }
    return x;
}

bool canShuffle() {
    static const bool supported = __builtin_cpu_supports("ssse3");
    return supported;
}
#endif

// Rows `first` to `end` filtered with "up" into `out`, each after its filter byte: RGB from Qt's
// 0xffRRGGBB, or RGBA as RGBA8888 already is, less the pixel above it (none above the first row).
void filterRows(const QImage& image, bool alpha, int first, int end, unsigned char* out) {
    const int width = image.width();
    const std::size_t rowBytes = std::size_t(width) * (alpha ? 4 : 3);
    for (int y = first; y < end; ++y, out += rowBytes + 1) {
        const auto* in = reinterpret_cast<const quint32*>(image.constScanLine(y));
        const auto* up = y > 0 ? reinterpret_cast<const quint32*>(image.constScanLine(y - 1)) : nullptr;
        out[0] = kUpFilter;
        unsigned char* to = out + 1;
        if (alpha) {
            // RGBA8888 lies in PNG's order already, so its words are subtracted as they are.
            for (int x = 0; x < width; ++x) {
                const quint32 d = up ? bytewiseDifference(in[x], up[x]) : in[x];
                std::memcpy(to + 4 * x, &d, 4);
            }
            continue;
        }
        // 0xffRRGGBB turned about is R, G, B, 0xff in memory: four bytes written, the fourth
        // overwritten by the next pixel's red, the last pixel's three written alone.
        int x = 0;
#ifdef GLIMMET_ROW_SHUFFLE
        if (canShuffle()) x = filterRgbShuffled(in, up, width, to);
#endif
        for (; x + 1 < width; ++x) {
            const quint32 d = qbswap(up ? bytewiseDifference(in[x], up[x]) : in[x]) >> 8;
            std::memcpy(to + 3 * x, &d, 4);
        }
        const quint32 last = up ? bytewiseDifference(in[width - 1], up[width - 1]) : in[width - 1];
        to[3 * (width - 1)] = static_cast<unsigned char>(last >> 16);
        to[3 * (width - 1) + 1] = static_cast<unsigned char>(last >> 8);
        to[3 * (width - 1) + 2] = static_cast<unsigned char>(last);
    }
}

// The strip by runs, a few rows at a time, each a deflate block of its own.
void compressStripByRuns(const QImage& image, bool alpha, bool last, Strip& strip) {
    const std::size_t rowBytes = std::size_t(image.width()) * (alpha ? 4 : 3);
    const std::size_t stride = rowBytes + 1;
    const std::unique_ptr<unsigned char[]> filtered =
        std::make_unique_for_overwrite<unsigned char[]>(stride * std::size_t(kRunRows));
    RunDeflate deflate;
    for (int first = strip.firstRow; first < strip.endRow; first += kRunRows) {
        const int end = std::min(first + kRunRows, strip.endRow);
        filterRows(image, alpha, first, end, filtered.get());
        const std::size_t length = stride * std::size_t(end - first);
        strip.adler = adlerChecksum(std::uint32_t(strip.adler), filtered.get(), length);
        strip.rawLength += static_cast<qint64>(length);
        deflate.block(filtered.get(), length, last && end == strip.endRow);
    }
    if (last)
        deflate.finish();
    else
        deflate.flush();
    strip.deflated = QByteArray(reinterpret_cast<const char*>(deflate.data()), qsizetype(deflate.size()));
    strip.ok = true;
}

void compressStrip(const QImage& image, bool alpha, bool last, Strip& strip) {
    const std::size_t rowBytes = std::size_t(image.width()) * (alpha ? 4 : 3);
    const std::size_t stride = rowBytes + 1;
    // Every byte is written below, so none is cleared first.
    const std::size_t length = stride * std::size_t(strip.endRow - strip.firstRow);
    const std::unique_ptr<unsigned char[]> filtered = std::make_unique_for_overwrite<unsigned char[]>(length);
    // The "up" filter of a strip's first row looks at the row above it, in the strip before.
    filterRows(image, alpha, strip.firstRow, strip.endRow, filtered.get());
    strip.rawLength = static_cast<qint64>(length);
    strip.adler = adlerChecksum(1, filtered.get(), length);

    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
    // Full flushes between strips: each one starts on a byte boundary with no back-references.
    const int flush = last ? Z_FINISH : Z_FULL_FLUSH;
    strip.deflated.resize(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(length)) + 16));
    stream.next_in = filtered.get();
    stream.avail_in = static_cast<uInt>(length);
    int status = Z_OK;
    qsizetype produced = 0;
    for (;;) {
        stream.next_out = reinterpret_cast<Bytef*>(strip.deflated.data() + produced);
        stream.avail_out = static_cast<uInt>(strip.deflated.size() - produced);
        status = deflate(&stream, flush);
        produced = strip.deflated.size() - stream.avail_out;
        if (status == Z_STREAM_ERROR) break;
        if (last ? status == Z_STREAM_END : (stream.avail_in == 0 && stream.avail_out > 0)) break;
        strip.deflated.resize(strip.deflated.size() * 2);
    }
    deflateEnd(&stream);
    strip.deflated.resize(produced);
    strip.ok = status != Z_STREAM_ERROR;
}

QByteArray encodeWithQt(const QImage& image) {
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, "png");
    if (!writer.write(image)) return {};
    return png;
}

// The picture's colour space as an embedded profile (a phone's Display P3 stays P3): a name, the
// compression method and the zlib-compressed ICC profile. Empty when the picture has none.
QByteArray colorProfile(const QImage& image) {
    const QColorSpace space = image.colorSpace();
    if (!space.isValid()) return {};
    const QByteArray icc = space.iccProfile();
    if (icc.isEmpty()) return {};
    // The name is 1 to 79 Latin-1 characters.
    QByteArray name = space.description().toLatin1().left(79).trimmed();
    if (name.isEmpty() || name.contains('\0')) name = QByteArrayLiteral("ICC Profile");
    uLongf length = compressBound(static_cast<uLong>(icc.size()));
    QByteArray compressed(static_cast<qsizetype>(length), '\0');
    if (compress2(reinterpret_cast<Bytef*>(compressed.data()), &length, reinterpret_cast<const Bytef*>(icc.constData()),
                  static_cast<uLong>(icc.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        return {};
    compressed.resize(static_cast<qsizetype>(length));
    return name + '\0' + '\0' + compressed;
}

}  // namespace

QByteArray PngEncoder::encode(const QImage& source, Compression compression) {
    if (source.isNull()) return {};
    // Pictures of more than 8 bits a channel keep their depth through Qt's writer.
    if (source.depth() > 32 || source.format() == QImage::Format_Grayscale16) return encodeWithQt(source);
    const bool alpha = source.hasAlphaChannel();
    const QImage image = source.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB32);
    const int height = image.height();
    const int count = std::clamp(height / kMinStripRows, 1, encoderPool().maxThreadCount());
    // A strip is handed to zlib in one go, whose counts are 32 bits.
    const qint64 stripBytes = (qint64(image.width()) * (alpha ? 4 : 3) + 1) * ((height + count - 1) / count);
    if (stripBytes > qint64(UINT32_MAX) / 2) return encodeWithQt(source);
    std::vector<Strip> strips(count);
    for (int i = 0; i < count; ++i) {
        strips[i].firstRow = int(qint64(height) * i / count);
        strips[i].endRow = int(qint64(height) * (i + 1) / count);
    }
    const bool runs = compression == Compression::runs;
    QtConcurrent::blockingMap(&encoderPool(), strips,
                              [&image, alpha, count, runs, first = strips.data()](Strip& strip) {
                                  const bool last = &strip - first == count - 1;
                                  if (runs)
                                      compressStripByRuns(image, alpha, last, strip);
                                  else
                                      compressStrip(image, alpha, last, strip);
                              });

    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header(13, '\0');
    qToBigEndian(static_cast<quint32>(image.width()), header.data());
    qToBigEndian(static_cast<quint32>(height), header.data() + 4);
    header[8] = 8;              // bits a channel
    header[9] = alpha ? 6 : 2;  // RGBA or RGB
    appendChunk(png, "IHDR", header);
    if (const QByteArray profile = colorProfile(source); !profile.isEmpty()) appendChunk(png, "iCCP", profile);

    // The zlib header for the fastest level, then every strip as one image data chunk, then the checksum.
    QByteArray zlibHeader("\x78\x01", 2);
    appendChunk(png, "IDAT", zlibHeader);
    uLong adler = 1;
    for (const Strip& strip : strips) {
        if (!strip.ok) return {};
        appendChunk(png, "IDAT", strip.deflated);
        adler = adler32_combine(adler, strip.adler, static_cast<z_off_t>(strip.rawLength));
    }
    QByteArray checksum(4, '\0');
    qToBigEndian(static_cast<quint32>(adler), checksum.data());
    appendChunk(png, "IDAT", checksum);
    appendChunk(png, "IEND", {});
    return png;
}

}  // namespace glimmet
