#include "media/FfmpegLibraries.h"
#include "media/MediaFile.h"
#include "media/MediaLibrary.h"

#include "support/TempFolder.h"
#include "support/WaveBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace glimmet::media;
using ffmpegLibraries::isOpen;
using ffmpegLibraries::Library;

namespace {

// Exit codes of the fresh process that runs the steps: 0 when each step opened just what it should.
int opensEachLibraryOnFirstUse() {
    for (Library library : {Library::avutil, Library::avcodec, Library::avformat, Library::swscale, Library::swresample,
                            Library::avfilter, Library::avdevice})
        if (isOpen(library)) return 1;
    TempFolder dir;
    dir.write(QStringLiteral("a.wav"), waveBytes(48000, std::vector<std::int16_t>(4800, 100)));
    // Reading a file takes the demuxers and decoders, never the capture devices or the filters.
    if (!MediaFile::open(dir.file(QStringLiteral("a.wav")))) return 3;
    if (!isOpen(Library::avformat) || !isOpen(Library::avcodec)) return 4;
    if (isOpen(Library::avdevice) || isOpen(Library::avfilter)) return 5;
    registerDevices();
    if (!isOpen(Library::avdevice)) return 6;
    return 0;
}

}  // namespace

// The process starts with no FFmpeg library loaded at all: each is opened by its first call. Run in a
// process of its own, which no other test has made use FFmpeg yet.
TEST(FfmpegLibraries, EachOpensOnItsFirstUseAndNotBefore) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(opensEachLibraryOnFirstUse()), ::testing::ExitedWithCode(0), "");
}
