#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QPointF>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>

namespace glimmet {

// The sidecar of one capture: the ink drawn on it, the narration recorded over it and the edits made
// to it. The media itself is never changed; everything that shows or shares a capture combines the two.
// Times are seconds on the clip's own time axis, starting at 0.
struct ClipTimeline {
    struct Sample {
        // Normalised to the picture: x from the left edge, y from the top, both in 0...1.
        QPointF point;
        double time = 0;

        bool operator==(const Sample&) const = default;
    };

    struct Mark {
        QList<Sample> samples;
        // From this time on the mark is no longer shown; none: it stays to the end of the clip.
        std::optional<double> end;

        // The points drawn at t: none once the mark has ended, and a stroke shows nothing until its
        // second point has been reached.
        QList<QPointF> visiblePoints(double t) const;
        // The rule the ink recorder uses for undo and clear.
        bool isVisible(double t) const;

        bool operator==(const Mark&) const = default;
    };

    struct Voice {
        double start = 0;
        // Bare name of the narration's WAV file beside the media.
        QString file;

        bool operator==(const Voice&) const = default;
    };

    struct Hold {
        double at = 0;
        double duration = 0;

        bool operator==(const Hold&) const = default;
    };

    // Numbers read from a sidecar are kept as stored, even outside the ranges the app writes; one that
    // is not finite fails the read.
    // A sidecar larger than this is not read at all.
    static constexpr qint64 kLargestSidecar = 64 * 1024 * 1024;

    std::optional<double> trimStart;
    std::optional<double> trimEnd;
    std::optional<QList<Hold>> holds;
    std::optional<QList<Hold>> freezes;
    std::optional<double> liveDuration;
    // Names the media's cached render.
    std::optional<QUuid> revision;
    QList<Mark> marks;
    QList<Voice> voice;

    // True when the timeline changes what the media shows or plays, so it must be rendered before sharing.
    bool needsRender() const;

    // Compact JSON; fails for a number that is not finite.
    Result<QByteArray> encode() const;
    static Result<ClipTimeline> decode(const QByteArray& bytes);

    // The sidecar beside a media file: its last extension replaced by "json" (a.png and a.mp4 share a.json).
    // None when that name is not one a sidecar may have ("Shelf.png" would give the manifest).
    static std::optional<QString> sidecarPath(const QString& mediaPath);
    // The timeline of a media file: the one queued on SidecarWriter while it is not on disk yet, the
    // empty timeline when it has no sidecar (or can have none), a failure when the sidecar exists but
    // cannot be read or decoded. Safe on any thread.
    static Result<ClipTimeline> load(const QString& mediaPath);
    // A sidecar that exists but cannot be read is moved aside (captureNames::unreadableSidecarName)
    // before anything overwrites it, so whatever it held is never lost. Nothing happens for a missing
    // or readable sidecar, or one with a write queued that sets it aside (one queued to write over it is
    // waited for first); fails when the move fails or an earlier set-aside copy is still there.
    static Result<void> setAsideUnreadable(const QString& mediaPath);
    // Writes the sidecar atomically, then counts one more generation. Nothing is written and the
    // generation stays when the media can have no sidecar or encoding or writing fails.
    // Waits first for a write of the same sidecar still queued on SidecarWriter.
    Result<void> save(const QString& mediaPath) const;
    // What a queued write does on the writer's thread: sets aside a sidecar on disk that cannot be read,
    // then saves without waiting for the queue.
    Result<void> writeOverUnreadable(const QString& mediaPath) const;
    // What a queued save does on the writer's thread: save() without waiting for the queue.
    Result<void> writeQueued(const QString& mediaPath) const;

    // Grows by one with every successful save anywhere in the process; caches derived from sidecars
    // remember the value they were computed under.
    static std::uint64_t generation();
    // The generation the last save of this media's sidecar counted (0: none in this process), so a cache
    // made under an older generation re-reads only the sidecars saved since. Sidecars are known by
    // their file name, so another spelling of the same folder never hides a save.
    static std::uint64_t savedGeneration(const QString& mediaPath);
    // Counts one more generation for this media without a save: what load gives has changed.
    static void countChange(const QString& mediaPath);

    bool operator==(const ClipTimeline&) const = default;
};

}  // namespace glimmet

Q_DECLARE_METATYPE(glimmet::ClipTimeline::Mark)
