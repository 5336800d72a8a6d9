#pragma once

#include "media/FfmpegPointers.h"
#include "media/VideoEncoding.h"
#include "media/VideoFrame.h"
#include "platform/Result.h"

#include <memory>
#include <optional>

namespace glimmet::media {

// Writes an MPEG-4 movie with its index at the front ("faststart"), so players can start before the
// whole file is read. A writer that is dropped without finish() leaves an unusable file for its
// owner to remove.
class MovieWriter {
public:
    // Creates (or replaces) the file and writes its header.
    static Result<std::unique_ptr<MovieWriter>> create(const QString& path, const VideoEncoding& video);
    ~MovieWriter();
    MovieWriter(const MovieWriter&) = delete;
    MovieWriter& operator=(const MovieWriter&) = delete;

    // Encodes one frame of the encoding's size and pixel format, shown at the given time from the
    // movie's start. Times must increase.
    Result<void> writeVideo(const VideoFrame& frame, std::int64_t timeMicroseconds);
    // Flushes the encoder and completes the file.
    Result<void> finish();

    const VideoEncoding& videoEncoding() const { return m_video; }
    const QString& path() const { return m_path; }
    std::int64_t framesWritten() const { return m_framesWritten; }

private:
    MovieWriter() = default;
    Result<void> open();
    Result<void> drainPackets();

    QString m_path;
    VideoEncoding m_video;
    OutputContextPtr m_output;
    CodecContextPtr m_encoder;
    PacketPtr m_packet;
    AVStream* m_stream = nullptr;
    std::optional<std::int64_t> m_lastTime;
    std::int64_t m_framesWritten = 0;
    bool m_finished = false;
};

}  // namespace glimmet::media
