/*
 * Maps each library to the versioned file name it is loaded by, and asks the lazy loader about
 * that same name, so both functions mean the same file.
 */
#include "media/FfmpegLibraries.h"

#include "platform/LazyLibrary.h"

extern "C" {
#include <libavcodec/version.h>
#include <libavdevice/version.h>
#include <libavfilter/version.h>
#include <libavformat/version.h>
#include <libavutil/macros.h>
#include <libavutil/version.h>
#include <libswresample/version.h>
#include <libswscale/version.h>
}

#include <array>
#include <cstddef>

namespace glimmet::media::ffmpegLibraries {

namespace {

// Indexed by the enum's value, so the order must follow Library's declaration: swscale has the
// value 3 and takes the fourth name. A library added there needs its name at the same place here.
constexpr std::array<const char*, 7> kSonames = {
    "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
    "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
    "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
    "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR),
    "libavfilter.so." AV_STRINGIFY(LIBAVFILTER_VERSION_MAJOR),
    "libavdevice.so." AV_STRINGIFY(LIBAVDEVICE_VERSION_MAJOR),
};

}  // namespace

const char* soname(Library library) { return kSonames[std::size_t(library)]; }

bool isOpen(Library library) { return lazyLibrary::isOpen(soname(library)); }

}  // namespace glimmet::media::ffmpegLibraries
