/*
 * Adds up placed sound files into one 16-bit stream. The constructor turns the placements into
 * voices measured in output frames. Each read finds the voices that overlap its span, and addVoice
 * brings each one's reader to the right frame and adds its samples to a 32-bit sum. Seeking only
 * moves the position: a reader catches up when its voice is next read.
 */
#include "media/AudioMix.h"

#include "platform/FileErrors.h"

#include <algorithm>
#include <limits>

namespace glimmet::media {

AudioMix::AudioMix(QList<AudioPlacement> placements, MediaTime duration, CancelToken cancel)
    : m_cancel(std::move(cancel)), m_length(std::max<std::int64_t>(0, duration.frames(kFormat.sampleRate))) {
    for (AudioPlacement& placement : placements) {
        Voice voice;
        voice.start = placement.at.frames(kFormat.sampleRate);
        voice.frames = placement.length.frames(kFormat.sampleRate);
        voice.placement = std::move(placement);
        if (voice.frames > 0) m_voices.push_back(std::move(voice));
    }
}

AudioMix::~AudioMix() = default;

void AudioMix::seek(MediaTime time) {
    m_position = std::clamp<std::int64_t>(time.frames(kFormat.sampleRate), 0, m_length);
}

Result<void> AudioMix::addVoice(Voice& voice, std::int64_t from, int count, std::int32_t* sum) {
    // The frame within the file: a voice that starts at 48000, read from 48480, is at its own
    // frame 480.
    const std::int64_t inside = from - voice.start;
    if (!voice.reader) {
        auto reader = AudioReader::open(voice.placement.path, kFormat, m_cancel);
        if (!reader) return reader.failure();
        voice.reader = std::move(reader.value());
        voice.ended = false;
        if (inside > 0) {
            if (auto sought = voice.reader->seek(inside); !sought) return sought;
        }
    } else if (voice.reader->position() != inside) {
        voice.ended = false;
        if (auto sought = voice.reader->seek(inside); !sought) return sought;
    }
    int done = 0;
    while (done < count && !voice.ended) {
        auto n = voice.reader->read(count - done);
        if (!n) return n.failure();
        if (*n == 0) {
            // A file shorter than its placement is silent for the rest.
            voice.ended = true;
            break;
        }
        const auto* samples = reinterpret_cast<const std::int16_t*>(voice.reader->plane(0));
        for (int i = 0; i < *n; ++i) sum[done + i] += samples[i];
        done += *n;
    }
    return {};
}

Result<int> AudioMix::read(std::int16_t* out, int frames) {
    if (m_cancel.isCancelled()) return fileErrors::cancelled();
    const int count = int(std::clamp<std::int64_t>(m_length - m_position, 0, std::max(frames, 0)));
    if (count == 0) return 0;
    m_sum.assign(size_t(count), 0);
    const std::int64_t begin = m_position, end = m_position + count;
    // A read of 480 frames at 1000 meets a voice that starts at 1200 from 1200 to 1480, so 280
    // frames go in at m_sum[200].
    for (Voice& voice : m_voices) {
        const std::int64_t from = std::max(begin, voice.start);
        const std::int64_t to = std::min(end, voice.start + voice.frames);
        if (from >= to) continue;
        if (auto added = addVoice(voice, from, int(to - from), m_sum.data() + (from - begin)); !added)
            return added.failure();
    }
    constexpr std::int32_t lowest = std::numeric_limits<std::int16_t>::min();
    constexpr std::int32_t highest = std::numeric_limits<std::int16_t>::max();
    // Clamping waits for the full sum: 30000 + 10000 − 20000 gives 20000, where clamping on the
    // way would give 12767.
    for (int i = 0; i < count; ++i) out[i] = std::int16_t(std::clamp(m_sum[size_t(i)], lowest, highest));
    // Moved only after every voice was added, so a failed read leaves the position where it was.
    m_position = end;
    return count;
}

}  // namespace glimmet::media
