#pragma once

#include "media/FfmpegPointers.h"
#include "media/MediaSource.h"
#include "media/VideoFrame.h"
#include "platform/Result.h"

#include <atomic>
#include <memory>

namespace glimmet::media {

// Reads and decodes the video stream of a file, a capture device or a synthetic source.
// Used from one thread at a time; only interrupt() may be called from another.
class MediaInput {
public:
    // Failure codes of nextVideoFrame() that are not errors.
    static constexpr int kTryAgain = AVERROR(EAGAIN);
    static constexpr int kEnded = AVERROR_EOF;

    static Result<std::unique_ptr<MediaInput>> open(const MediaSource& source);
    ~MediaInput();
    MediaInput(const MediaInput&) = delete;
    MediaInput& operator=(const MediaInput&) = delete;

    // The next decoded frame; fails with kTryAgain when a live source has nothing yet, with kEnded at
    // the end of the stream, or with the error that stopped reading.
    Result<VideoFrame> nextVideoFrame();

    // Makes a blocked read return soon; the input is finished afterwards.
    void interrupt();

    QSize videoSize() const;
    // The stream's nominal frame rate, or 0/1 when it has none.
    AVRational frameRate() const;

private:
    MediaInput() = default;
    static int shouldInterrupt(void* self);
    Result<void> openSource(const MediaSource& source);
    std::int64_t frameTime(const AVFrame* frame);

    InputContextPtr m_format;
    CodecContextPtr m_decoder;
    PacketPtr m_packet;
    FramePtr m_frame;
    int m_stream = -1;
    bool m_draining = false;
    std::int64_t m_framesDecoded = 0;
    std::atomic<bool> m_interrupted{false};
};

}  // namespace glimmet::media
