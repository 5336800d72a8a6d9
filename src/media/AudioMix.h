#pragma once

#include "media/AudioReader.h"
#include "media/Composition.h"

#include <QList>

#include <memory>
#include <vector>

namespace glimmet::media {

// The sound of a composition as one stream in the narration format (48000 Hz, one channel,
// 16-bit): every placement decoded, resampled and added up, silence where none plays. Files are
// opened when their placement is first reached. Used from one thread at a time.
class AudioMix {
public:
    static constexpr AudioFormat kFormat = AudioFormat::narrationMix();

    AudioMix(QList<AudioPlacement> placements, MediaTime duration, CancelToken cancel = {});
    ~AudioMix();
    AudioMix(const AudioMix&) = delete;
    AudioMix& operator=(const AudioMix&) = delete;

    // Fills `out` with up to `frames` frames from the current position; 0 at the end of the
    // composition. Fails with the corrupt-file error of a file that can't be read, or the
    // cancellation error.
    Result<int> read(std::int16_t* out, int frames);
    // Moves to a composed time (rounded down to a frame).
    void seek(MediaTime time);

    std::int64_t position() const { return m_position; }
    std::int64_t length() const { return m_length; }

private:
    struct Voice {
        AudioPlacement placement;
        std::int64_t start = 0;
        std::int64_t frames = 0;
        std::unique_ptr<AudioReader> reader;
        bool ended = false;
    };
    Result<void> addVoice(Voice& voice, std::int64_t from, int count, std::int32_t* sum);

    std::vector<Voice> m_voices;
    std::vector<std::int32_t> m_sum;
    CancelToken m_cancel;
    std::int64_t m_position = 0;
    std::int64_t m_length = 0;
};

}  // namespace glimmet::media
