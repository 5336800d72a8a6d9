// Pictures from the companion and imported stills: a preview frame is a picture within the preview
// bounds or none, with a time that is finite and not negative or none; a still is either PNG passed
// through untouched or a decode whose PNG reads back to the same pixels.

#include "devices/session/JpegDecoder.h"
#include "devices/session/PreviewCodec.h"

#include "support/Fuzz.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>

#include <cmath>

using namespace glimmet;
using namespace glimmet::fuzz;

namespace {

bool withinPreview(const QImage& image) {
    return image.isNull() ||
           (image.width() >= 1 && image.height() >= 1 && image.width() <= PreviewCodec::maxPreviewDimension &&
            image.height() <= PreviewCodec::maxPreviewDimension);
}

// A few hundred bytes may claim tens of millions of pixels, which the stills allow and decode in a
// second or two; under the sanitizers that is minutes of the fuzzer's time each. Stills larger than
// this by their header are left to the tests of the size limits.
constexpr qint64 kMostPixelsJudged = 4 * 1024 * 1024;

qint64 headerPixels(const QByteArray& bytes) {
    QSize size;
    if (JpegDecoder::looksLikeJpeg(bytes)) {
        size = JpegDecoder().size(bytes).value_or(QSize());
    } else {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setDecideFormatFromContent(true);
        size = reader.size();
    }
    return size.isValid() ? qint64(size.width()) * size.height() : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = {name, nullptr};
        new QGuiApplication(argc, argv);
    }
    const QByteArray bytes = bytesOf(data, size);

    const PreviewCodec::Unpacked unpacked = PreviewCodec::unpack(bytes);
    FUZZ_CHECK(withinPreview(unpacked.frame));
    if (unpacked.time) FUZZ_CHECK(std::isfinite(*unpacked.time) && !std::signbit(*unpacked.time));
    if (bytes.size() >= 9 && bytes.size() <= PreviewCodec::maxPayloadBytes)
        FUZZ_CHECK(unpacked.frame == PreviewCodec::decode(bytes.mid(8)));
    else
        FUZZ_CHECK(unpacked == PreviewCodec::Unpacked{});

    const QImage decoded = PreviewCodec::decode(bytes);
    FUZZ_CHECK(withinPreview(decoded));

    if (!bytes.startsWith("\x89PNG") && headerPixels(bytes) > kMostPixelsJudged) return 0;
    const auto still = PreviewCodec::toStill(bytes);
    FUZZ_CHECK(PreviewCodec::toPNG(bytes) == (still ? std::optional(still->png) : std::nullopt));
    if (still && bytes.startsWith("\x89PNG")) {
        FUZZ_CHECK(still->png == bytes && still->picture.isNull());
    } else if (still) {
        FUZZ_CHECK(!still->picture.isNull() && still->png.startsWith("\x89PNG\r\n\x1a\n"));
        const QImage back = QImage::fromData(still->png, "PNG");
        FUZZ_CHECK(back.size() == still->picture.size());
        if (still->picture.depth() <= 32)
            FUZZ_CHECK(back.convertToFormat(QImage::Format_ARGB32) ==
                       still->picture.convertToFormat(QImage::Format_ARGB32));
    }
    return 0;
}
