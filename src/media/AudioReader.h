#pragma once

#include "media/FfmpegPointers.h"
#include "media/MediaTime.h"
#include "platform/CancelToken.h"
#include "platform/Result.h"

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <QString>

#include <memory>

namespace glimmet::media {

class MediaFile;

// The shape in which decoded sound is handed out.
struct AudioFormat {
    // 0 keeps the file's own rate, or its own channel count.
    int sampleRate = 0;
    int channels = 0;
    AVSampleFormat sampleFormat = AV_SAMPLE_FMT_S16;

    // The one format in which narration is mixed and played: 48000 Hz, one channel, 16-bit signed.
    static constexpr AudioFormat narrationMix() { return {48000, 1, AV_SAMPLE_FMT_S16}; }

    bool operator==(const AudioFormat&) const = default;
};

// Decodes a file's first audio stream block by block, converted and resampled to one format.
// Used from one thread at a time.
class AudioReader {
public:
    // The sample rates a voice can have; sound at any other rate is refused as unreadable, since a
    // forged rate would make every second of it cost hours of resampled output.
    static constexpr int kLowestSampleRate = 8000;
    static constexpr int kHighestSampleRate = 192000;

    // Fails with the corrupt-file error for a file without decodable sound or with a sample rate
    // outside those, or the cancellation error.
    static Result<std::unique_ptr<AudioReader>> open(const QString& path, const AudioFormat& format,
                                                     const CancelToken& cancel = {});
    // The length of a file's first decodable audio stream, from its header when the header gives it
    // (a WAV's does) and otherwise by opening it as `open` does. Fails as `open` does.
    static Result<MediaTime> length(const QString& path, const CancelToken& cancel = {});
    ~AudioReader();
    AudioReader(const AudioReader&) = delete;
    AudioReader& operator=(const AudioReader&) = delete;

    // The format handed out, with the file's own rate and channels filled in.
    const AudioFormat& format() const { return m_format; }
    // The audio stream's own length.
    MediaTime duration() const { return m_duration; }
    // Frames handed out since the start of the stream (or since the frame sought to).
    std::int64_t position() const { return m_position; }

    // Reads up to `frames` frames into the reader's block, 0 at the end of the stream. The block
    // stays valid until the next read or seek.
    Result<int> read(int frames);
    // One plane of the block: all channels interleaved for a packed format, one channel for a
    // planar one.
    const std::uint8_t* plane(int index) const { return m_block[index]; }

    // Goes to a frame counted in the output rate; reading then starts exactly there.
    Result<void> seek(std::int64_t frame);

private:
    AudioReader();
    Result<void> setUpResampler();
    // Decodes until the queue holds `frames` or the stream has ended; a decoded frame is converted
    // a piece at a time, so the queue never holds much more than was asked for.
    Result<void> fill(int frames);
    // Where the first frame after a seek landed, made up with silence or dropped until the position.
    Result<void> land(const AVFrame* frame);
    // Converts the next piece of the pending frame, or with none what the resampler still holds.
    Result<void> queueConverted(bool flush);

    std::unique_ptr<MediaFile> m_file;
    CodecContextPtr m_decoder;
    PacketPtr m_packet;
    FramePtr m_frame;
    SwrContext* m_resampler = nullptr;
    AVAudioFifo* m_queue = nullptr;
    AudioFormat m_format;
    MediaTime m_duration;
    int m_stream = -1;
    bool m_draining = false;
    bool m_ended = false;
    std::int64_t m_position = 0;
    // Frames still to drop after a seek before the position is reached.
    std::int64_t m_skip = 0;
    bool m_skipFromFirstFrame = false;
    // m_frame holds a decoded frame whose samples from m_pendingOffset on are still to convert.
    bool m_pending = false;
    int m_pendingOffset = 0;
    std::uint8_t** m_block = nullptr;
    int m_blockFrames = 0;
    std::uint8_t** m_converted = nullptr;
    int m_convertedFrames = 0;
};

}  // namespace glimmet::media
