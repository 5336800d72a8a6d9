#include "editing/ClipPlayback.h"

#include "media/AudioReader.h"
#include "media/EditTree.h"
#include "media/VideoTrack.h"
#include "platform/FileErrors.h"
#include "platform/SafeName.h"
#include "store/CaptureNames.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace glimmet {

namespace {

using media::MediaTime;

constexpr int kEditTimescale = 60000;
constexpr int kVoiceTimescale = 48000;
// Edits stretch slices of this length: short enough to show one picture.
constexpr MediaTime kSlice = MediaTime::fraction(1, 600);
constexpr MediaTime kLongest = MediaTime::fraction(24 * 60 * 60, 1);

std::optional<MediaTime> editTime(double seconds) { return MediaTime::fromSeconds(seconds, kEditTimescale); }

// The still rule: every hold's length adds to the picture's time, wherever it was placed.
Result<void> applyStill(media::EditTree& edits, const ClipTimeline& timeline) {
    double total = 0;
    for (const ClipTimeline::Hold& hold : timeline.holds.value_or(QList<ClipTimeline::Hold>{})) {
        if (!std::isfinite(hold.at) || !std::isfinite(hold.duration) || !(hold.duration > 0))
            return fileErrors::corruptFile();
        total += hold.duration;
    }
    if (!(total > 0)) return {};
    const auto extra = editTime(total);
    if (!extra) return fileErrors::corruptFile();
    const MediaTime d = edits.duration();
    if (extra->ticks > 0 && !edits.scale(MediaTime{}, d, d + *extra)) return fileErrors::corruptFile();
    return {};
}

// A movie shorter than the live take that made it keeps its last picture up to the take's length.
Result<void> applyLiveDuration(media::EditTree& edits, const ClipTimeline& timeline) {
    const MediaTime d = edits.duration();
    if (!timeline.liveDuration || !std::isfinite(*timeline.liveDuration) || !(*timeline.liveDuration > d.seconds()))
        return {};
    const auto extra = editTime(*timeline.liveDuration - d.seconds());
    if (!extra || extra->ticks <= 0) return {};
    const MediaTime seg = std::min(kSlice, d);
    if (!edits.scale(d - seg, seg, seg + *extra)) return fileErrors::corruptFile();
    return {};
}

// A freeze shows the picture at `at` in place of the motion up to its end; the length stays.
Result<void> applyFreezes(media::EditTree& edits, const ClipTimeline& timeline) {
    for (const ClipTimeline::Hold& freeze : timeline.freezes.value_or(QList<ClipTimeline::Hold>{})) {
        if (!std::isfinite(freeze.at) || !std::isfinite(freeze.duration) || !(freeze.at >= 0) || !(freeze.duration > 0))
            return fileErrors::corruptFile();
        const MediaTime d = edits.duration();
        const auto a = editTime(std::min(d.seconds(), freeze.at));
        auto e = editTime(std::min(d.seconds(), freeze.at + freeze.duration));
        if (!a || !e) return fileErrors::corruptFile();
        // A freeze to the end of the live take runs exactly to the composed end.
        if (timeline.liveDuration && std::fabs(freeze.at + freeze.duration - *timeline.liveDuration) < 1e-4) e = d;
        const MediaTime start = std::min(*a, d), end = std::min(*e, d);
        if (end > start + kSlice) {
            if (!edits.remove(start + kSlice, end - start - kSlice) || !edits.scale(start, kSlice, end - start))
                return fileErrors::corruptFile();
        }
    }
    return {};
}

// A hold stretches the slice at `at` (on the clip as lengthened by the holds before it).
Result<void> applyHolds(media::EditTree& edits, const ClipTimeline& timeline) {
    for (const ClipTimeline::Hold& hold : timeline.holds.value_or(QList<ClipTimeline::Hold>{})) {
        if (!std::isfinite(hold.at) || !std::isfinite(hold.duration) || !(hold.duration > 0))
            return fileErrors::corruptFile();
        const auto length = editTime(hold.duration);
        if (!length) return fileErrors::corruptFile();
        if (length->ticks <= 0) continue;
        const MediaTime d = edits.duration();
        const MediaTime seg = std::min(kSlice, d);
        // One slice before the last, so a hold at or past the end stretches a whole slice.
        const MediaTime latest = std::max(MediaTime{}, d - seg - kSlice);
        // A start however far outside the clip is raised to 0 or lowered to the latest start.
        MediaTime s = latest;
        if (hold.at < latest.seconds() + 1) {
            const auto at = editTime(std::max(hold.at, 0.0));
            if (!at) return fileErrors::corruptFile();
            s = std::min(*at, latest);
        }
        if (!edits.scale(s, seg, seg + *length)) return fileErrors::corruptFile();
        if (edits.duration() > kLongest) return fileErrors::corruptFile();
    }
    return {};
}

}  // namespace

Result<double> ClipPlayback::insert(const ClipTimeline::Voice& voice, const QString& file,
                                    media::Composition& composition, MediaTime duration, const CancelToken& cancel) {
    // The reading side of the voice take names: a bare name of this capture's takes, never a path.
    const QFileInfo capture(file);
    const QString prefix = captureNames::baseName(capture.fileName()) + QStringLiteral("-voice-");
    if (!isSafeBareName(voice.file) || !voice.file.startsWith(prefix) || !voice.file.endsWith(u".wav"))
        return fileErrors::corruptFile();
    if (!(voice.start >= 0) || !(voice.start < duration.seconds())) return fileErrors::corruptFile();

    const QString path = capture.dir().filePath(voice.file);
    // Only the length is needed here: a sidecar may name thousands of takes.
    const auto own = media::AudioReader::length(path, cancel);
    if (!own) return own.failure();
    const auto at = MediaTime::fromSeconds(voice.start, kVoiceTimescale);
    if (!at || *at >= duration) return fileErrors::corruptFile();
    const MediaTime length = std::min(duration - *at, *own);
    if (length.ticks <= 0) return fileErrors::corruptFile();
    composition.audio.append(media::AudioPlacement{path, *at, length});
    return (*at + length).seconds();
}

Result<ClipPlayback> ClipPlayback::load(const QString& file, bool includeAudio, const CancelToken& cancel) {
    // Only the exact lower-case extension marks a still.
    const bool still = QFileInfo(file).suffix() == u"png";
    QString media = file;
    if (still) {
        auto movie = stillFrame(file, cancel);
        if (!movie) return movie.failure();
        media = *movie;
    }
    auto track = media::VideoTrack::of(media, cancel);
    if (!track) return track.failure();
    if (track->duration.ticks <= 0 || track->displaySize.isEmpty()) return fileErrors::corruptFile();

    ClipPlayback clip;
    clip.size = track->displaySize;
    clip.composition.videoPath = media;
    clip.composition.size = track->displaySize;
    if (!clip.composition.video.insert(track->start, track->duration, MediaTime{})) return fileErrors::corruptFile();

    auto timeline = ClipTimeline::load(file);
    if (!timeline) return timeline.failure();
    clip.timeline = std::move(timeline.value());

    media::EditTree edits(clip.composition.video);
    if (still) {
        if (auto applied = applyStill(edits, clip.timeline); !applied) return applied.failure();
    } else {
        for (auto apply : {applyLiveDuration, applyFreezes, applyHolds}) {
            if (cancel.isCancelled()) return fileErrors::cancelled();
            if (auto applied = apply(edits, clip.timeline); !applied) return applied.failure();
        }
    }
    // No clip runs past a day, however the sidecar's times add up.
    if (edits.duration() > kLongest) return fileErrors::corruptFile();
    clip.composition.video = edits.list();
    const MediaTime d = edits.duration();
    clip.duration = d.seconds();

    if (includeAudio) {
        for (const ClipTimeline::Voice& voice : clip.timeline.voice) {
            if (cancel.isCancelled()) return fileErrors::cancelled();
            auto end = insert(voice, file, clip.composition, d, cancel);
            if (!end) {
                clip.warning = kNarrationWarning;
                continue;
            }
            clip.playableVoices.append(voice);
            clip.lastSpeechEnd = std::max(clip.lastSpeechEnd, *end);
        }
    }
    if (cancel.isCancelled()) return fileErrors::cancelled();
    return clip;
}

}  // namespace glimmet
