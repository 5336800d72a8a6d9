#pragma once

#include "media/AudioOutput.h"
#include "media/Composition.h"
#include "media/MediaTime.h"
#include "media/VideoFrame.h"
#include "platform/CancelToken.h"
#include "platform/Result.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QRegion>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace glimmet::media {

// Pictures by composed time, read on the player's worker alone.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    virtual Result<VideoFrame> frameAt(MediaTime time) = 0;
    // The pictures fall behind their times: decode faster from now on, where the source can.
    virtual void fallBehind() {}
};

// What the player plays: a length, its pictures and its sound (48 kHz mono).
struct ClipPlayerItem {
    MediaTime duration;
    // Runs on the player's worker, so opening files never holds up the caller.
    std::function<Result<std::unique_ptr<FrameSource>>(const CancelToken&)> openFrames;
    // Cheap; the source is read on the sound thread. None plays silence.
    std::function<std::unique_ptr<SoundSource>()> makeSound;

    // A composition's pictures through its edit list and its narration mix.
    static ClipPlayerItem of(const Composition& composition);
};

// Plays a composed clip: decodes its pictures ahead on a worker and hands them to the owner's
// thread, plays its narration to PulseAudio and takes that stream's played position as the clock (a
// monotonic timer where no server answers), seeks exactly with a completion, stops at a forward end
// and ticks 60 times a second while playing, telling of a picture only when a new one shows. Our own rather than Qt
// Multimedia, whose 6.4 audio crashes at exit now and then and which cannot play an edit list with separate voice
// files.
class ClipPlayer : public QObject {
    Q_OBJECT
public:
    enum class Status { empty, loading, ready, failed };
    enum class Clock { timer, audio };

    explicit ClipPlayer(QObject* parent = nullptr);
    ~ClipPlayer() override;

    // Replaces the item: paused at 0, loading until its pictures open.
    void setItem(ClipPlayerItem item);
    Status status() const { return m_status; }
    // Why the player failed.
    const std::optional<Failure>& error() const { return m_error; }
    MediaTime duration() const { return m_item.duration; }

    // The position now, read from the clock while playing.
    MediaTime currentTime() const;
    bool playing() const { return m_playing; }
    void play();
    void pause();
    bool muted() const { return m_muted; }
    void setMuted(bool muted);
    // Playback stops there with reachedEnd(); none plays to the end of the item.
    const std::optional<MediaTime>& forwardEnd() const { return m_forwardEnd; }
    void setForwardEnd(std::optional<MediaTime> end);
    // Moves exactly to `time` (within the item). The completion runs on the owner's thread: true once
    // the picture there is shown, false when a later seek took its place first.
    void seek(MediaTime time, std::function<void(bool finished)> completion = {});

    // The size in pixels pictures are made at from now on, the size they are shown at; none (the
    // default) keeps the clip's own. A standing picture is made again at once.
    void setPictureSize(QSize size);
    QSize pictureSize() const { return m_pictureSize; }
    // The picture shown now, upright, in QImage::Format_RGB32, and its composed time.
    const QImage& frame() const { return m_frame; }
    MediaTime frameTime() const { return m_frameTime; }
    // Where the picture shown now differs, in its pixels, from the one shown just before it, whose
    // cacheKey() is `since`; none when that is not known (after a seek, at another size).
    struct FrameChange {
        qint64 since = 0;
        QRegion region;
    };
    const std::optional<FrameChange>& frameChange() const { return m_frameChange; }
    // What the clock of the next run follows.
    Clock clock() const { return m_clock; }
    // Ticks at which the picture due was not decoded yet.
    int lateFrames() const { return m_lateFrames; }

    struct Worker;

signals:
    void statusChanged();
    void playingChanged();
    void frameChanged();
    // Every 1/60 s while playing, after the position moved.
    void ticked();
    // Playback stopped at the forward end or the end of the item.
    void reachedEnd();

private:
    MediaTime end() const;
    MediaTime clockTime() const;
    void startRun(MediaTime from);
    void primed(std::uint64_t run);
    void stopRun();
    void tick();
    void opened();
    void seekShown(std::uint64_t seek, MediaTime time, const QImage& image);
    void fail(const Failure& failure);
    void audioLost();
    void finishSeek(bool finished);

    ClipPlayerItem m_item;
    std::shared_ptr<Worker> m_worker;
    std::unique_ptr<AudioOutput> m_output;
    Status m_status = Status::empty;
    std::optional<Failure> m_error;
    bool m_playing = false;
    bool m_muted = false;
    bool m_audioReady = false;
    Clock m_clock = Clock::timer;
    std::optional<MediaTime> m_forwardEnd;

    MediaTime m_position;
    // The run now playing: its id, where it began and, for the timer clock, when.
    std::uint64_t m_run = 0;
    MediaTime m_runFrom;
    // The run waits for its first pictures before its clock starts.
    bool m_priming = false;
    // The timer clock counts from m_timerFrom, m_timer started at it.
    MediaTime m_timerFrom;
    QElapsedTimer m_timer;
    mutable MediaTime m_lastClock;
    std::int64_t m_lastLateIndex = -1;
    int m_lateFrames = 0;

    std::uint64_t m_seek = 0;
    std::function<void(bool)> m_seekCompletion;
    // A seek while playing completes when the run it started shows its first picture.
    std::uint64_t m_seekRun = 0;
    MediaTime m_seekTarget;
    // Reports of an earlier item are ignored.
    std::uint64_t m_generation = 0;

    QImage m_frame;
    MediaTime m_frameTime;
    std::optional<FrameChange> m_frameChange;
    QSize m_pictureSize;
    QTimer m_ticker;
};

}  // namespace glimmet::media
