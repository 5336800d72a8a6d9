#include "devices/session/JpegDecoder.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace glimmet {

namespace {

// Qt's 0xffRRGGBB in memory order; TurboJPEG fills the spare byte with 0xff.
constexpr int rgb32Layout = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? TJPF_BGRX : TJPF_XRGB;

bool hasLength(unsigned char marker) {
    // Start and end of image, restarts and the temporary marker stand alone.
    return !(marker == 0xD8 || marker == 0xD9 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01);
}

}  // namespace

void JpegDecoder::HandleDeleter::operator()(void* handle) const { tjDestroy(handle); }

JpegDecoder::JpegDecoder() : m_handle(tjInitDecompress()) {}

JpegDecoder::~JpegDecoder() = default;

bool JpegDecoder::looksLikeJpeg(const QByteArray& data) {
    // Qt's reader takes anything with this marker for a JPEG, so nothing that starts so goes past here.
    return data.startsWith(QByteArrayView("\xFF\xD8", 2));
}

int JpegDecoder::scanCount(const QByteArray& jpeg) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(jpeg.constData());
    const qsizetype size = jpeg.size();
    int scans = 0;
    qsizetype at = 2;
    // Segments carry their length; in the coded data after a scan header every 0xFF byte is either
    // stuffed (0xFF00), a restart or the next marker.
    while (at + 1 < size) {
        const void* found = std::memchr(bytes + at, 0xFF, static_cast<size_t>(size - at - 1));
        if (!found) break;
        at = static_cast<const unsigned char*>(found) - bytes;
        const unsigned char marker = bytes[at + 1];
        if (marker == 0x00 || marker == 0xFF || !hasLength(marker)) {
            at += marker == 0xFF ? 1 : 2;
            if (marker == 0xD9) break;
            continue;
        }
        if (marker == 0xDA) ++scans;
        if (at + 3 >= size) break;
        at += 2 + ((qsizetype(bytes[at + 2]) << 8) | bytes[at + 3]);
    }
    return scans;
}

int JpegDecoder::scansAllowed(QSize size) {
    const qint64 blocks = std::max<qint64>(1, qint64((size.width() + 7) / 8) * ((size.height() + 7) / 8));
    return static_cast<int>(std::clamp<qint64>(kBlockVisitBudget / blocks, kFewestScansAllowed, kMostScansAllowed));
}

std::optional<QSize> JpegDecoder::size(const QByteArray& jpeg) {
    // The decoder keeps the tables of the last file it read for the next one, as for a stream of
    // pictures that leave them out; a file that lacks them must not be read with another's.
    m_handle.reset(tjInitDecompress());
    if (!m_handle || !looksLikeJpeg(jpeg)) return std::nullopt;
    int width = 0, height = 0, subsampling = 0;
    if (tjDecompressHeader3(m_handle.get(), reinterpret_cast<const unsigned char*>(jpeg.constData()),
                            static_cast<unsigned long>(jpeg.size()), &width, &height, &subsampling, &m_colorspace) != 0)
        return std::nullopt;
    if (width < 1 || height < 1) return std::nullopt;
    return QSize(width, height);
}

QImage JpegDecoder::decode(const QByteArray& jpeg, QSize expected) {
    const std::optional<QSize> header = size(jpeg);
    if (!header || *header != expected || scanCount(jpeg) > scansAllowed(expected)) return {};
    // Zeroed memory, which for a large picture costs nothing until written: rows a damaged file never
    // reaches stay black instead of showing whatever the memory held.
    const qsizetype stride = qsizetype(expected.width()) * 4;
    auto* pixels = static_cast<uchar*>(std::calloc(static_cast<size_t>(stride * expected.height()), 1));
    if (!pixels) return {};
    QImage image(pixels, expected.width(), expected.height(), stride, QImage::Format_RGB32, std::free, pixels);
    // TurboJPEG gives CMYK files only as CMYK; they are turned into RGB here as Qt's reader did.
    const bool cmyk = m_colorspace == TJCS_CMYK || m_colorspace == TJCS_YCCK;
    const bool decoded =
        tjDecompress2(m_handle.get(), reinterpret_cast<const unsigned char*>(jpeg.constData()),
                      static_cast<unsigned long>(jpeg.size()), pixels, expected.width(), static_cast<int>(stride),
                      expected.height(), cmyk ? TJPF_CMYK : rgb32Layout, TJFLAG_LIMITSCANS) == 0;
    // Damaged but readable data only warns, and Qt's reader showed such pictures.
    if (!decoded && tjGetErrorCode(m_handle.get()) != TJERR_WARNING) return {};
    if (decoded && !cmyk) return image;
    for (int y = 0; y < expected.height(); ++y) {
        uchar* bytes = image.scanLine(y);
        auto* line = reinterpret_cast<QRgb*>(bytes);
        for (int x = 0; x < expected.width(); ++x) {
            if (!cmyk) {
                line[x] |= 0xff000000;
                continue;
            }
            // Stored inverted, as Adobe's files have it: each ink scaled by the key.
            const int c = bytes[4 * x], m = bytes[4 * x + 1], yellow = bytes[4 * x + 2], k = bytes[4 * x + 3];
            line[x] = qRgb(k * c / 255, k * m / 255, k * yellow / 255);
        }
    }
    return image;
}

}  // namespace glimmet
