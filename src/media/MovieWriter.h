#pragma once

#include "media/FfmpegPointers.h"
#include "media/MediaTime.h"
#include "media/NarrationEncoder.h"
#include "media/VideoEncoding.h"
#include "media/VideoFrame.h"
#include "platform/Result.h"

#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace glimmet::media {

// Writes an MPEG-4 movie with its index at the front ("faststart"), so players can start before the
// whole file is read. A writer that is dropped without finish() leaves an unusable file for its
// owner to remove.
class MovieWriter {
public:
    // Creates (or replaces) the file and writes its header; `withNarration` adds a sound track after
    // the video (NarrationEncoder).
    static Result<std::unique_ptr<MovieWriter>> create(const QString& path, const VideoEncoding& video,
                                                       bool withNarration = false);
    ~MovieWriter();
    MovieWriter(const MovieWriter&) = delete;
    MovieWriter& operator=(const MovieWriter&) = delete;

    // Encodes one frame of the encoding's size and pixel format, shown at the given time from the
    // movie's start. Times must increase.
    Result<void> writeVideo(const VideoFrame& frame, std::int64_t timeMicroseconds);
    Result<void> writeVideo(const VideoFrame& frame, MediaTime time);
    // Encodes narration samples (48000 Hz, one channel) that follow the ones before, from time 0.
    Result<void> writeAudio(const std::int16_t* samples, int frames);
    // The time up to which narration has been given.
    MediaTime audioPosition() const;
    // Flushes the encoder and completes the file. The movie ends at `end` when given (after the
    // last frame's time), else one nominal frame after the last frame.
    Result<void> finish(std::optional<MediaTime> end = std::nullopt);

    const VideoEncoding& videoEncoding() const { return m_video; }
    const QString& path() const { return m_path; }
    std::int64_t framesWritten() const { return m_framesWritten; }

private:
    MovieWriter() = default;
    Result<void> open(bool withNarration);
    Result<void> writeFrame(const VideoFrame& frame, std::int64_t pts);
    // Writes what the encoder has made; each picture lasts until the next one, so a packet waits
    // until the picture after it is known, or until `end` (in the encoder's time base) settles it.
    Result<void> drainPackets(std::optional<std::int64_t> end = std::nullopt);
    Result<void> writeHeld(std::optional<std::int64_t> end);

    QString m_path;
    VideoEncoding m_video;
    OutputContextPtr m_output;
    CodecContextPtr m_encoder;
    PacketPtr m_packet;
    AVStream* m_stream = nullptr;
    std::optional<std::int64_t> m_lastTime;
    // Times of the frames sent to the encoder, in its time base, in order.
    std::vector<std::int64_t> m_frameTimes;
    std::deque<PacketPtr> m_held;
    std::unique_ptr<NarrationEncoder> m_narration;
    std::int64_t m_framesWritten = 0;
    bool m_finished = false;
};

}  // namespace glimmet::media
