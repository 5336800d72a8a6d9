// The movie index check reads only what the box headers hold: it never reads past the bytes it is
// given, and the check of an open file says what the check of the same bytes in memory says.

#include "media/MovieIndexCheck.h"

#include "support/Fuzz.h"
#include "support/FuzzFolder.h"

#include <fcntl.h>
#include <unistd.h>

using namespace glimmet;
using namespace glimmet::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const bool fits = media::movieIndexFits(std::span<const std::uint8_t>(data, size));

    const FuzzFolder& folder = FuzzFolder::get();
    const QString path = folder.holding(QStringLiteral("data/Captures/Recording.mp4"), bytesOf(data, size));
    const FuzzFolder::Contents before = folder.contents();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(media::movieIndexFits(fd, static_cast<std::int64_t>(size)) == fits);
    ::close(fd);
    FUZZ_CHECK(folder.contents() == before);
    return 0;
}
