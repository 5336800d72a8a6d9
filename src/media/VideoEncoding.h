#pragma once

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <QString>

#include <cstdint>

namespace glimmet::media {

// How a movie's H.264 video is encoded.
struct VideoEncoding {
    int width = 0;
    int height = 0;
    // Average bit rate in bits per second.
    std::int64_t bitRate = 6'000'000;
    AVPixelFormat pixelFormat = AV_PIX_FMT_YUV420P;
    // The x264 preset: speed against size at the same quality.
    QString preset = QStringLiteral("veryfast");
    QString profile = QStringLiteral("high");
    // Only a hint for rate control and the last frame's duration; frames keep their own times.
    int frameRateHint = 30;
    // x264's threads; 0 lets it start as many as the machine has room for.
    int threads = 0;
    // B-frames at most and frames looked ahead for rate control; -1 leaves them to the preset. Every
    // frame looked ahead or held for B-frames is a picture x264 keeps.
    int bFrames = -1;
    int lookahead = -1;

    bool operator==(const VideoEncoding&) const = default;
};

}  // namespace glimmet::media
