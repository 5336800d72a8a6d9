#pragma once

#include "media/Composition.h"
#include "platform/CancelToken.h"
#include "platform/Result.h"
#include "store/ClipTimeline.h"

#include <QList>
#include <QSize>
#include <QString>

#include <optional>

namespace glimmet {

// One capture (a recording, or a screenshot made into a short still movie) composed with the edits
// of its sidecar: the live-duration extension, freezes and holds, and one sound track per narration
// voice. The one place where the stored edit model becomes media time. A plain value: every load
// reads the files again, and all of it runs off the main thread.
struct ClipPlayback {
    static inline const QString kNarrationWarning = QStringLiteral("Some narration is unavailable.");
    // Pictures beyond these are refused before they are decoded.
    static constexpr int kLargestSide = 16384;
    static constexpr qint64 kLargestPixels = 32 * 1024 * 1024;
    // A waveform has this many values, or none.
    static constexpr int kWaveformBuckets = 512;

    media::Composition composition;
    // Pixel size as shown.
    QSize size;
    // Seconds, after every edit.
    double duration = 0;
    // The sidecar as read, or the empty timeline when there is none.
    ClipTimeline timeline;
    // The voices placed, in timeline order; none when sound was not asked for.
    QList<ClipTimeline::Voice> playableVoices;
    // The latest end of a placed voice, in seconds.
    double lastSpeechEnd = 0;
    std::optional<QString> warning;

    // Composes a capture file. A damaged sidecar, a movie without pictures, an invalid hold or
    // freeze and a clip longer than a day fail; a voice that can't be placed is skipped with the
    // warning and never fails the load.
    static Result<ClipPlayback> load(const QString& file, bool includeAudio, const CancelToken& cancel = {});

    // The still movie of a screenshot, made once beside it as "<name>.png.mp4": the picture (its
    // size raised to even numbers) shown for 1/30 s. An existing movie is returned untouched.
    static Result<QString> stillFrame(const QString& png, const CancelToken& cancel = {});

    // 512 loudness values 0...1 over the clip's length from the voices' peaks, or none when there are
    // no voices, no length, or the work was cancelled. A voice that can't be read is left out.
    static QList<float> waveform(const QString& file, const QList<ClipTimeline::Voice>& voices, double duration,
                                 const CancelToken& cancel = {});

    // Places one voice on the composition of `file`, cut at `duration`; returns the end of the
    // placed sound in seconds.
    static Result<double> insert(const ClipTimeline::Voice& voice, const QString& file, media::Composition& composition,
                                 media::MediaTime duration, const CancelToken& cancel = {});

    bool operator==(const ClipPlayback&) const = default;
};

}  // namespace glimmet
