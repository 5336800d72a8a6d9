#pragma once

namespace glimmet::media::ffmpegLibraries {

// FFmpeg with the two hundred libraries behind it takes longer to load than the whole island takes to
// come up, and the first frame needs none of it: the app links none of FFmpeg, and each library is
// opened the first time one of its functions is called (FfmpegForwarders.cpp).
enum class Library { avutil, avcodec, avformat, swscale, swresample, avfilter, avdevice };

// The function of that name in the library, opened now when it is not yet. A library or function
// that is not there ends the process with the loader's message, as a missing library at start would.
// Safe on any thread.
void* symbol(Library library, const char* name);

template <typename Function>
Function symbol(Library library, const char* name) {
    return reinterpret_cast<Function>(symbol(library, name));
}

// True once this process has opened the library, whoever opened it.
bool isOpen(Library library);

}  // namespace glimmet::media::ffmpegLibraries
