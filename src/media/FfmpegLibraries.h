#pragma once

namespace glimmet::media::ffmpegLibraries {

// FFmpeg with the two hundred libraries behind it takes longer to load than the whole island takes to
// come up, and the first frame needs none of it: the app links none of FFmpeg, and each library is
// opened the first time one of its functions is called (FfmpegForwarders.cpp, platform/LazyLibrary.h).
enum class Library { avutil, avcodec, avformat, swscale, swresample, avfilter, avdevice };

// The soname the headers were made for, so a library of another major version is never taken.
const char* soname(Library library);

// True once this process has opened the library, whoever opened it.
bool isOpen(Library library);

}  // namespace glimmet::media::ffmpegLibraries
