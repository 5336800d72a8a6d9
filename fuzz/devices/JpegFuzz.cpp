// JPEG screenshots and preview frames as the decoder reads their headers: a size is none or within
// what a JPEG can say; a decode at the header's size gives exactly that size or nothing, nothing when
// the file holds more scans than its size allows or is asked for another size, and the same pixels
// each time, whatever the decoder read before.

#include "devices/session/JpegDecoder.h"

#include "support/Fuzz.h"

using namespace glimmet;
using namespace glimmet::fuzz;

namespace {

// Decodes beyond this are left to the tests of the size limits: a few bytes may claim a picture whose
// decode takes the sanitized fuzzer minutes.
constexpr qint64 kMostPixelsDecoded = 4 * 1024 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = bytesOf(data, size);
    // One decoder for the whole run, as a thread keeps one: what it read last must not matter.
    static JpegDecoder kept;

    const int scans = JpegDecoder::scanCount(bytes);
    FUZZ_CHECK(scans >= 0);
    const std::optional<QSize> header = kept.size(bytes);
    JpegDecoder fresh;
    FUZZ_CHECK(fresh.size(bytes) == header);
    if (!JpegDecoder::looksLikeJpeg(bytes)) FUZZ_CHECK(!header);
    if (!header) {
        FUZZ_CHECK(kept.decode(bytes, QSize(8, 8)).isNull());
        return 0;
    }
    FUZZ_CHECK(header->width() >= 1 && header->height() >= 1 && header->width() <= 65535 && header->height() <= 65535);
    if (qint64(header->width()) * header->height() > kMostPixelsDecoded) return 0;

    const QImage picture = kept.decode(bytes, *header);
    if (scans > JpegDecoder::scansAllowed(*header)) FUZZ_CHECK(picture.isNull());
    if (!picture.isNull()) {
        FUZZ_CHECK(picture.size() == *header && picture.format() == QImage::Format_RGB32);
        FUZZ_CHECK(fresh.decode(bytes, *header) == picture);
    }
    FUZZ_CHECK(kept.decode(bytes, *header + QSize(1, 0)).isNull());
    FUZZ_CHECK(kept.decode(bytes, *header - QSize(0, 1)).isNull());
    return 0;
}
