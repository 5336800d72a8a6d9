// A still as it arrives in the library (a screenshot, an import, a drop), in any format Qt reads: it
// decodes within the stills' bounds or not at all, the same each time, and reading writes nothing.

#include "store/StillDecoder.h"

#include "support/Fuzz.h"
#include "support/FuzzFolder.h"

using namespace glimmet;
using namespace glimmet::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ensureApplication();
    const FuzzFolder& folder = FuzzFolder::get();
    const QString path = folder.holding(QStringLiteral("data/Captures/Screenshot.png"), bytesOf(data, size));
    const FuzzFolder::Contents before = folder.contents();

    const std::optional<QSize> header = StillDecoder::dimensions(path);
    if (header) FUZZ_CHECK(header->width() > 0 && header->height() > 0);

    const std::optional<QImage> still = StillDecoder::decode(path);
    if (still) {
        FUZZ_CHECK(!still->isNull());
        FUZZ_CHECK(still->format() == QImage::Format_ARGB32_Premultiplied);
        FUZZ_CHECK(qint64(still->width()) * still->height() <= StillDecoder::kLargestPixels);
        const std::optional<QImage> again = StillDecoder::decode(path);
        FUZZ_CHECK(again && *again == *still);
    }
    FUZZ_CHECK(folder.contents() == before);
    return 0;
}
