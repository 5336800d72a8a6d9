#pragma once

#include "media/FfmpegPointers.h"
#include "media/MediaTime.h"
#include "platform/Result.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace glimmet::media {

// The sound track of a shared movie: narration as mixed (48000 Hz, one channel, 16-bit) encoded with
// FFmpeg's own AAC encoder at 48000 Hz, one channel, 128000 bit/s, into one stream of an MPEG-4 output.
// Used from one thread at a time.
class NarrationEncoder {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr std::int64_t kBitRate = 128000;

    // Adds the stream; call before the output's header is written.
    static Result<std::unique_ptr<NarrationEncoder>> add(AVFormatContext* output, const QString& what);

    // Encodes the samples that follow the ones before, starting at time 0.
    Result<void> write(const std::int16_t* samples, int frames);
    // Encodes what is left and drains the encoder.
    Result<void> finish();

    // The time up to which samples have been given.
    MediaTime position() const { return MediaTime::fraction(m_given, kSampleRate); }

private:
    NarrationEncoder() = default;
    Result<void> encode(const AVFrame* frame);

    AVFormatContext* m_output = nullptr;
    AVStream* m_stream = nullptr;
    CodecContextPtr m_encoder;
    FramePtr m_frame;
    PacketPtr m_packet;
    std::vector<float> m_pending;
    std::int64_t m_given = 0;
    std::int64_t m_nextPts = 0;
    QString m_what;
};

}  // namespace glimmet::media
