#include "media/FfmpegLibraries.h"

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

#include <dlfcn.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace glimmet::media::ffmpegLibraries {

namespace {

// The sonames the headers were made for, so a library of another major version is never taken.
constexpr std::array<const char*, 7> kSonames = {
    "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
    "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
    "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
    "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR),
    "libavfilter.so." AV_STRINGIFY(LIBAVFILTER_VERSION_MAJOR),
    "libavdevice.so." AV_STRINGIFY(LIBAVDEVICE_VERSION_MAJOR),
};

std::mutex g_mutex;
std::array<void*, kSonames.size()> g_handles{};

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "Glimmet can’t load FFmpeg: %s\n", what ? what : "unknown error");
    std::abort();
}

}  // namespace

void* symbol(Library library, const char* name) {
    void* handle = nullptr;
    {
        std::lock_guard lock(g_mutex);
        void*& slot = g_handles[size_t(library)];
        if (!slot) slot = dlopen(kSonames[size_t(library)], RTLD_LAZY | RTLD_LOCAL);
        if (!slot) fail(dlerror());
        handle = slot;
    }
    void* function = dlsym(handle, name);
    if (!function) fail(dlerror());
    return function;
}

bool isOpen(Library library) {
    void* handle = dlopen(kSonames[size_t(library)], RTLD_LAZY | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

}  // namespace glimmet::media::ffmpegLibraries
