// A narration or imported sound file as the players read it: it opens with a rate in the range a
// voice can have or fails as unreadable, reads on until its end or a clean failure, and writes nothing.

#include "media/AudioReader.h"

#include "support/Fuzz.h"
#include "support/FuzzFolder.h"

using namespace glimmet;
using namespace glimmet::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzFolder& folder = FuzzFolder::get();
    const QString path = folder.holding(QStringLiteral("data/Captures/Narration.wav"), bytesOf(data, size));
    const FuzzFolder::Contents before = folder.contents();

    (void)media::AudioReader::length(path);
    auto reader = media::AudioReader::open(path, media::AudioFormat::narrationMix());
    if (reader) {
        const media::AudioFormat& format = (*reader)->format();
        FUZZ_CHECK(format.sampleRate == media::AudioFormat::narrationMix().sampleRate);
        FUZZ_CHECK(format.channels == 1);
        std::int64_t frames = 0;
        for (;;) {
            const auto read = (*reader)->read(4096);
            if (!read || *read == 0) break;
            FUZZ_CHECK(*read > 0 && *read <= 4096);
            frames += *read;
            FUZZ_CHECK((*reader)->position() == frames);
        }
        if ((*reader)->seek(0)) FUZZ_CHECK((*reader)->position() == 0);
    }
    FUZZ_CHECK(folder.contents() == before);
    return 0;
}
