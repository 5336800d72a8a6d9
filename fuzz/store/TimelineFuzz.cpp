// A capture's timeline sidecar: a decode fails cleanly or re-encodes to the same timeline; loading it
// from disk agrees with the decode, and an unreadable one is only ever moved aside, never lost.

#include "store/CaptureNames.h"
#include "store/ClipTimeline.h"

#include "support/Fuzz.h"
#include "support/FuzzFolder.h"

using namespace glimmet;
using namespace glimmet::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = bytesOf(data, size);

    const auto decoded = ClipTimeline::decode(bytes);
    if (decoded) {
        // What was read is in range and finite, so it always writes back.
        const auto encoded = decoded->encode();
        FUZZ_CHECK(encoded.ok());
        const auto again = ClipTimeline::decode(*encoded);
        FUZZ_CHECK(again.ok());
        FUZZ_CHECK(*again == *decoded);
        const auto encodedAgain = again->encode();
        FUZZ_CHECK(encodedAgain.ok() && *encodedAgain == *encoded);
    }

    const FuzzFolder& folder = FuzzFolder::get();
    folder.reset();
    const QString media = folder.file(QStringLiteral("data/Captures/Recording.mp4"));
    const QString sidecar =
        QStringLiteral("data/Captures/") + *captureNames::sidecarName(QStringLiteral("Recording.mp4"));
    folder.write(sidecar, bytes);
    const FuzzFolder::Contents before = folder.contents();

    const auto loaded = ClipTimeline::load(media);
    FUZZ_CHECK(loaded.ok() == decoded.ok());
    if (decoded) FUZZ_CHECK(*loaded == *decoded);
    FUZZ_CHECK(folder.contents() == before);

    FUZZ_CHECK(ClipTimeline::setAsideUnreadable(media).ok());
    FuzzFolder::Contents expected = before;
    if (!decoded) {
        expected.remove(sidecar);
        expected.insert(
            QStringLiteral("data/Captures/") + *captureNames::unreadableSidecarName(QStringLiteral("Recording.mp4")),
            bytes);
    }
    FUZZ_CHECK(folder.contents() == expected);

    // Saved and loaded back, through the atomic write, the timeline is the one that was read.
    if (decoded) {
        FUZZ_CHECK(decoded->save(media).ok());
        const auto reloaded = ClipTimeline::load(media);
        FUZZ_CHECK(reloaded.ok() && *reloaded == *decoded);
        FuzzFolder::Contents saved = before;
        saved.insert(sidecar, *decoded->encode());
        FUZZ_CHECK(folder.contents() == saved);
    }
    return 0;
}
