/*
 * Reduces a clip's voice files to one level per bucket of its duration, each the loudest sample
 * heard in that stretch of time. Voices are read block by block and share one array of peaks, so
 * where they overlap the louder wins rather than their sum. A voice that can't be opened adds
 * nothing, and a failed read keeps the peaks found so far. Cancelling returns an empty list.
 */
#include "editing/ClipPlayback.h"

#include "media/AudioReader.h"
#include "platform/SafeName.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cmath>

namespace glimmet {

namespace {

constexpr int kBlockFrames = 16384;

float peakOf(const float* samples, std::int64_t count) {
    float peak = 0;
    for (std::int64_t i = 0; i < count; ++i) peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}

}  // namespace

QList<float> ClipPlayback::waveform(const QString& file, const QList<ClipTimeline::Voice>& voices, double duration,
                                    const CancelToken& cancel) {
    // Written as !(duration > 0) so that NaN is turned away too.
    if (voices.isEmpty() || !(duration > 0) || !std::isfinite(duration)) return {};
    std::array<float, kWaveformBuckets> peaks{};
    const QDir folder = QFileInfo(file).dir();

    for (const ClipTimeline::Voice& voice : voices) {
        if (cancel.isCancelled()) return {};
        if (!isSafeBareName(voice.file)) continue;
        // The file's own rate; channel 0 only.
        auto opened = media::AudioReader::open(folder.filePath(voice.file), {0, 0, AV_SAMPLE_FMT_FLTP}, cancel);
        if (!opened) {
            if (cancel.isCancelled()) return {};
            continue;
        }
        media::AudioReader& reader = *opened.value();
        const double rate = reader.format().sampleRate;
        const double total = duration * rate;
        const double per = total / kWaveformBuckets;
        const double offset = std::max(0.0, voice.start) * rate;

        for (;;) {
            if (cancel.isCancelled()) return {};
            // Taken before the read, so it is the place of the block's first frame.
            const std::int64_t p = reader.position();
            auto read = reader.read(kBlockFrames);
            if (!read) {
                if (cancel.isCancelled()) return {};
                break;
            }
            const std::int64_t n = *read;
            if (n == 0) break;
            const double x = double(p) + offset;
            // The rest lies past the clip's end.
            if (x >= total) break;
            const auto* samples = reinterpret_cast<const float*>(reader.plane(0));
            std::int64_t m = 0;
            for (;;) {
                // Buckets may be a fraction of a frame wide. With per = 2.5 and x = 0, bucket 0
                // takes frames 0 to 2 and bucket 1 takes 3 and 4.
                const double bucket = std::floor((double(m) + x) / per);
                if (bucket >= kWaveformBuckets) break;
                // The block index where the next bucket begins.
                const double b = std::ceil((bucket + 1) * per - x);
                // At least one frame ahead, so the loop moves on even when a bucket is narrower
                // than a frame.
                const std::int64_t e = b > double(m + 1) ? std::int64_t(std::min(b, double(n))) : m + 1;
                const std::int64_t until = std::min(e, n);
                float& peak = peaks[size_t(bucket)];
                peak = std::max(peak, peakOf(samples + m, until - m));
                if (e < n)
                    m = e;
                else
                    break;
            }
        }
    }

    QList<float> values;
    values.reserve(kWaveformBuckets);
    for (const float v : peaks) {
        // −50 dB maps to 0 and full scale to 1: a peak of 0.1 is −20 dB and gives 0.6. The floor
        // of 0.001 keeps silence out of the logarithm.
        const float level = (20.0f * std::log10(std::max(v, 0.001f)) + 50.0f) / 50.0f;
        values.append(std::clamp(level, 0.0f, 1.0f));
    }
    return values;
}

}  // namespace glimmet
