#include "media/ClipPlayer.h"

#include "media/AudioMix.h"
#include "media/CompositionFrames.h"
#include "media/DetachedThread.h"
#include "media/FrameConverter.h"
#include "platform/FileErrors.h"

#include <QMetaObject>

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

namespace glimmet::media {

namespace {

// Pictures are decoded on a grid of ticks, 1/60 s apart from the start of a run; this many wait ahead,
// and a run's clock starts once they are there (a decoder warms up slower than it then runs).
constexpr int kTickRate = 60;
constexpr std::size_t kAhead = 12;
// A worker that decodes this long without a pause (the pictures ahead never all there) and covers less
// of the clip than the time it took does not keep up; one catching up after a stalled owner took all
// the pictures ahead at once covers more, and a heavy keyframe alone is over sooner.
constexpr std::chrono::milliseconds kBehindAfter{250};
constexpr int kTickMilliseconds = 1000 / kTickRate;

class Silence final : public SoundSource {
public:
    Result<int> read(std::int16_t*, int) override { return 0; }
    void seek(std::int64_t) override {}
};

class CompositionPictures final : public FrameSource {
public:
    explicit CompositionPictures(std::unique_ptr<CompositionFrames> frames) : m_frames(std::move(frames)) {}
    Result<VideoFrame> frameAt(MediaTime time) override { return m_frames->frameAt(time); }
    // As many threads as FFmpeg suggests.
    void fallBehind() override { m_frames->setThreads(0); }

private:
    std::unique_ptr<CompositionFrames> m_frames;
};

class CompositionSound final : public SoundSource {
public:
    CompositionSound(QList<AudioPlacement> placements, MediaTime duration) : m_mix(std::move(placements), duration) {}
    Result<int> read(std::int16_t* out, int frames) override { return m_mix.read(out, frames); }
    void seek(std::int64_t frame) override { m_mix.seek(MediaTime::fraction(frame, AudioOutput::kSampleRate)); }

private:
    AudioMix m_mix;
};

// Converts pictures once, into a few reused images, scaled on the way to the size they are shown at
// (none: the clip's own): consecutive ticks that show the same decoded picture share its image, and an
// image nobody else holds any more takes the next picture (a fresh 12 MB image per picture of a phone
// screen costs more in page faults than the conversion). The last frame stays referenced, so its
// buffer cannot be handed to another picture meanwhile.
class Pictures {
public:
    // The picture, and where it differs from the one made before it (none: not known).
    struct Made {
        QImage image;
        std::optional<ClipPlayer::FrameChange> changed;
    };
    Result<Made> image(const VideoFrame& frame, QSize shownAt) {
        if (frame.isNull()) return fileErrors::corruptFile();
        const QSize size = shownAt.isEmpty() ? frame.size() : shownAt;
        if (!m_last.isNull() && frame.raw()->data[0] == m_last.raw()->data[0] && m_pool[m_current].size() == size)
            return Made{m_pool[m_current], std::nullopt};
        const std::size_t slot = freeSlot(size);
        if (auto converted = m_converter.convertInto(frame, m_pool[slot]); !converted) return converted.failure();
        std::optional<ClipPlayer::FrameChange> changed;
        if (!m_last.isNull() && m_current != slot && m_pool[m_current].size() == size)
            changed =
                ClipPlayer::FrameChange{m_pool[m_current].cacheKey(), difference(m_pool[m_current], m_pool[slot])};
        m_last = frame;
        m_current = slot;
        return Made{m_pool[slot], changed};
    }

private:
    // The tiles in which two pictures of one size differ: a screen recording mostly changes in places,
    // and the view repaints only those (and what lies over them).
    static QRegion difference(const QImage& before, const QImage& after) {
        constexpr int kTile = 32;
        QRegion changed;
        const int width = after.width(), height = after.height();
        for (int top = 0; top < height; top += kTile) {
            const int rows = std::min(kTile, height - top);
            int runStart = -1;
            // One step past the last tile, narrow or whole, closes the run that reaches the right edge.
            for (int left = 0; left < width + kTile; left += kTile) {
                bool differs = false;
                if (left < width) {
                    const std::size_t bytes = std::size_t(std::min(kTile, width - left)) * 4;
                    for (int y = top; y < top + rows && !differs; ++y)
                        differs = std::memcmp(before.constScanLine(y) + left * 4, after.constScanLine(y) + left * 4,
                                              bytes) != 0;
                }
                if (differs && runStart < 0) runStart = left;
                if (!differs && runStart >= 0) {
                    changed += QRect(runStart, top, std::min(left, width) - runStart, rows);
                    runStart = -1;
                }
            }
        }
        return changed;
    }

    std::size_t freeSlot(QSize size) {
        for (std::size_t i = 0; i < m_pool.size(); ++i) {
            if (m_pool[i].isDetached() && m_pool[i].size() == size) return i;
        }
        for (std::size_t i = 0; i < m_pool.size(); ++i) {
            if (m_pool[i].isDetached()) {
                m_pool[i] = FrameConverter::paddedImage(size);
                return i;
            }
        }
        m_pool.push_back(FrameConverter::paddedImage(size));
        return m_pool.size() - 1;
    }

    FrameConverter m_converter;
    VideoFrame m_last;
    std::vector<QImage> m_pool;
    std::size_t m_current = 0;
};

}  // namespace

ClipPlayerItem ClipPlayerItem::of(const Composition& composition) {
    ClipPlayerItem item;
    item.duration = composition.duration();
    item.openFrames = [composition](const CancelToken& cancel) -> Result<std::unique_ptr<FrameSource>> {
        auto frames = CompositionFrames::open(composition, cancel, FrameReader::kPlaybackThreads);
        if (!frames) return frames.failure();
        return std::unique_ptr<FrameSource>(new CompositionPictures(std::move(frames).value()));
    };
    item.makeSound = [composition]() -> std::unique_ptr<SoundSource> {
        return std::make_unique<CompositionSound>(composition.audio, composition.duration());
    };
    return item;
}

struct ClipPlayer::Worker {
    struct Entry {
        std::int64_t index = 0;
        MediaTime time;
        QImage image;
        // Where it differs from the picture made before it; none: not known.
        std::optional<FrameChange> changed;
    };

    std::mutex lock;
    std::condition_variable wake;
    CancelToken cancel = CancelToken::make();
    std::function<Result<std::unique_ptr<FrameSource>>(const CancelToken&)> open;
    MediaTime duration;
    // Guarded by lock.
    QObject* context = nullptr;
    bool quit = false;
    std::function<void()> opened;
    std::function<void(std::uint64_t, MediaTime, QImage)> shown;
    std::function<void(Failure)> failed;
    std::function<void(std::uint64_t)> primed;
    std::optional<std::pair<std::uint64_t, MediaTime>> seek;
    std::uint64_t run = 0;
    MediaTime runFrom;
    std::int64_t nextIndex = 0;
    bool runEnded = false;
    bool runPrimed = false;
    std::deque<Entry> ahead;
    QSize shownAt;

    void post(std::function<void()> call) {
        if (context && !quit) QMetaObject::invokeMethod(context, std::move(call), Qt::QueuedConnection);
    }
    void postFailure(const Failure& failure) {
        if (fileErrors::isCancelled(failure)) return;
        post([failed = failed, failure] { failed(failure); });
    }

    void requestSeek(std::uint64_t id, MediaTime time) {
        std::lock_guard guard(lock);
        seek = {id, time};
        wake.notify_one();
    }
    void setRun(std::uint64_t id, MediaTime from) {
        std::lock_guard guard(lock);
        run = id;
        runFrom = from;
        nextIndex = 0;
        runEnded = false;
        runPrimed = false;
        ahead.clear();
        wake.notify_one();
    }
    void stopRun() { setRun(0, {}); }
    void setShownAt(QSize size) {
        std::lock_guard guard(lock);
        shownAt = size;
    }
    void stop() {
        std::lock_guard guard(lock);
        quit = true;
        context = nullptr;
        cancel.cancel();
        wake.notify_one();
    }

    struct Taken {
        std::optional<Entry> latest;
        std::int64_t newest = -1;
        // Where the latest differs from the picture made before the first taken; none: not known.
        std::optional<FrameChange> changed;
    };
    // The latest picture of the run due by `time`, and the newest index decoded.
    Taken take(std::uint64_t id, MediaTime time) {
        std::lock_guard guard(lock);
        Taken taken;
        if (id != run) return taken;
        while (!ahead.empty() && ahead.front().time <= time) {
            // Pictures passed over in one tick add their changes, while each follows the one before.
            const std::optional<FrameChange>& next = ahead.front().changed;
            if (!taken.latest)
                taken.changed = next;
            else if (taken.changed && next && next->since == taken.latest->image.cacheKey())
                taken.changed->region += next->region;
            else
                taken.changed.reset();
            taken.latest = std::move(ahead.front());
            ahead.pop_front();
        }
        taken.newest = ahead.empty() ? (taken.latest ? taken.latest->index : nextIndex - 1) : ahead.back().index;
        wake.notify_one();
        return taken;
    }

    static void work(const std::shared_ptr<Worker>& w);
};

void ClipPlayer::Worker::work(const std::shared_ptr<Worker>& w) {
    // Named for whoever looks at the app's threads; the decoder's own threads take the name too.
    pthread_setname_np(pthread_self(), "clip pictures");
    auto opening = w->open(w->cancel);
    std::unique_ptr<FrameSource> frames;
    {
        std::lock_guard guard(w->lock);
        if (!opening) return w->postFailure(opening.failure());
        frames = std::move(opening).value();
        w->post(w->opened);
    }
    Pictures pictures;
    // Called with the lock released; the size is read before.
    const auto picture = [&](MediaTime time, QSize shownAt) -> Result<Pictures::Made> {
        auto frame = frames->frameAt(time);
        if (!frame) return frame.failure();
        return pictures.image(*frame, shownAt);
    };

    bool behind = false;
    // Since the worker last waited, in this run: when it began decoding and from which time of the clip.
    std::optional<std::pair<std::chrono::steady_clock::time_point, MediaTime>> busy;
    std::uint64_t busyRun = 0;
    std::unique_lock guard(w->lock);
    for (;;) {
        const auto due = [&] {
            return w->quit || w->seek || (w->run != 0 && !w->runEnded && w->ahead.size() < kAhead);
        };
        if (!due()) {
            busy.reset();
            w->wake.wait(guard, due);
        }
        if (w->quit) return;
        if (w->seek) {
            const auto [id, time] = *w->seek;
            w->seek.reset();
            const QSize shownAt = w->shownAt;
            guard.unlock();
            auto image = picture(time, shownAt);
            guard.lock();
            if (!image) return w->postFailure(image.failure());
            w->post([shown = w->shown, id = id, time = time, image = image->image] { shown(id, time, image); });
            continue;
        }
        const std::uint64_t run = w->run;
        const std::int64_t index = w->nextIndex;
        MediaTime time = w->runFrom + MediaTime::fraction(index, kTickRate);
        if (time >= w->duration) {
            // The end itself is the run's last picture.
            time = w->duration;
            w->runEnded = true;
        }
        const QSize shownAt = w->shownAt;
        if (!busy || busyRun != run) {
            busy = {std::chrono::steady_clock::now(), time};
            busyRun = run;
        }
        guard.unlock();
        auto image = picture(time, shownAt);
        guard.lock();
        if (!image) return w->postFailure(image.failure());
        if (w->run == run && w->nextIndex == index) {
            w->ahead.push_back({index, time, image->image, image->changed});
            ++w->nextIndex;
            if (!w->runPrimed && (w->ahead.size() >= kAhead || w->runEnded)) {
                w->runPrimed = true;
                w->post([primed = w->primed, run] { primed(run); });
            } else if (w->runPrimed && !behind) {
                const auto took = std::chrono::steady_clock::now() - busy->first;
                const MediaTime covered = time - busy->second + MediaTime::fraction(1, kTickRate);
                // Ticks to nanoseconds: 1e9 / 240000 = 25000 / 6.
                const std::int64_t coveredNanoseconds = covered.ticks * 25000 / 6;
                if (took >= kBehindAfter &&
                    coveredNanoseconds < std::chrono::duration_cast<std::chrono::nanoseconds>(took).count()) {
                    // Once: the source decodes faster from here on.
                    behind = true;
                    frames->fallBehind();
                }
            }
        }
    }
}

ClipPlayer::ClipPlayer(QObject* parent) : QObject(parent) {
    m_ticker.setInterval(kTickMilliseconds);
    m_ticker.setTimerType(Qt::PreciseTimer);
    connect(&m_ticker, &QTimer::timeout, this, &ClipPlayer::tick);
}

ClipPlayer::~ClipPlayer() {
    if (m_worker) m_worker->stop();
}

void ClipPlayer::setItem(ClipPlayerItem item) {
    if (m_worker) m_worker->stop();
    m_output.reset();
    const bool wasPlaying = m_playing;
    m_ticker.stop();
    m_playing = false;
    finishSeek(false);
    const std::uint64_t generation = ++m_generation;
    m_item = std::move(item);
    m_status = Status::loading;
    m_error.reset();
    m_position = {};
    m_lastClock = {};
    m_frame = {};
    m_frameChange.reset();
    m_frameTime = {};
    m_audioReady = false;
    m_clock = Clock::timer;
    m_lateFrames = 0;

    m_worker = std::make_shared<Worker>();
    m_worker->open = m_item.openFrames;
    m_worker->shownAt = m_pictureSize;
    m_worker->duration = m_item.duration;
    m_worker->context = this;
    m_worker->opened = [this, generation] {
        if (generation == m_generation) opened();
    };
    m_worker->shown = [this, generation](std::uint64_t seek, MediaTime time, const QImage& image) {
        if (generation == m_generation) seekShown(seek, time, image);
    };
    m_worker->failed = [this, generation](const Failure& failure) {
        if (generation == m_generation) fail(failure);
    };
    m_worker->primed = [this, generation](std::uint64_t run) {
        if (generation == m_generation) primed(run);
    };
    if (!runDetached([worker = m_worker] { Worker::work(worker); })) return fail(fileErrors::corruptFile());

    AudioOutput::Events events;
    events.ready = [this, generation] {
        if (generation != m_generation) return;
        m_audioReady = true;
        if (!m_playing) m_clock = Clock::audio;
    };
    events.lost = [this, generation] {
        if (generation == m_generation) audioLost();
    };
    events.failed = [this, generation](const Failure& failure) {
        if (generation == m_generation) fail(failure);
    };
    std::unique_ptr<SoundSource> sound = m_item.makeSound ? m_item.makeSound() : nullptr;
    if (!sound) sound = std::make_unique<Silence>();
    m_output = std::make_unique<AudioOutput>(std::move(sound), this, std::move(events));
    if (m_muted) m_output->setMuted(true);

    if (wasPlaying) emit playingChanged();
    emit statusChanged();
}

void ClipPlayer::opened() {
    if (m_status != Status::loading) return;
    m_status = Status::ready;
    // Show the picture where the player stands, unless a seek is on its way.
    if (!m_seekCompletion) m_worker->requestSeek(++m_seek, m_position);
    emit statusChanged();
}

MediaTime ClipPlayer::end() const {
    if (m_forwardEnd && *m_forwardEnd < m_item.duration) return std::max(*m_forwardEnd, MediaTime{});
    return m_item.duration;
}

MediaTime ClipPlayer::clockTime() const {
    if (!m_playing) return m_position;
    if (m_priming) return m_runFrom;
    MediaTime time = m_timerFrom;
    if (m_clock == Clock::audio) {
        const auto played = m_output ? m_output->played(m_run) : std::nullopt;
        time = m_runFrom + MediaTime::fraction(played.value_or(0), AudioOutput::kSampleRate);
    } else {
        // Nanoseconds to ticks: 240000 / 1e9 = 6 / 25000.
        time = m_timerFrom + MediaTime::fromTicks(m_timer.nsecsElapsed() * 6 / 25000);
    }
    m_lastClock = std::max(time, m_lastClock);
    return m_lastClock;
}

MediaTime ClipPlayer::currentTime() const { return m_playing ? std::min(clockTime(), end()) : m_position; }

void ClipPlayer::startRun(MediaTime from) {
    ++m_run;
    m_runFrom = from;
    m_lastClock = from;
    m_lastLateIndex = 0;
    m_clock = m_audioReady ? Clock::audio : Clock::timer;
    m_timerFrom = from;
    m_priming = true;
    m_worker->setRun(m_run, from);
}

void ClipPlayer::primed(std::uint64_t run) {
    if (!m_playing || !m_priming || run != m_run) return;
    m_priming = false;
    m_timer.start();
    if (m_clock == Clock::audio) m_output->play(m_run, m_runFrom.frames(AudioOutput::kSampleRate));
}

void ClipPlayer::stopRun() {
    m_priming = false;
    if (m_output) m_output->stop();
    if (m_worker) m_worker->stopRun();
}

void ClipPlayer::play() {
    if (m_status != Status::ready || m_playing) return;
    m_playing = true;
    startRun(m_position);
    m_ticker.start();
    emit playingChanged();
}

void ClipPlayer::pause() {
    if (!m_playing) return;
    m_position = currentTime();
    stopRun();
    m_playing = false;
    m_ticker.stop();
    // A seek made while playing still shows its picture.
    if (m_seekRun != 0) {
        m_seekRun = 0;
        m_worker->requestSeek(m_seek, m_seekTarget);
    }
    emit playingChanged();
}

void ClipPlayer::setMuted(bool muted) {
    if (m_muted == muted) return;
    m_muted = muted;
    if (m_output) m_output->setMuted(muted);
}

void ClipPlayer::setPictureSize(QSize size) {
    if (size == m_pictureSize) return;
    m_pictureSize = size;
    if (!m_worker) return;
    m_worker->setShownAt(size);
    // A standing picture is made again at the new size; a playing one follows with the next pictures.
    if (m_status == Status::ready && !m_playing && (!m_seekCompletion || m_seekTarget == m_position))
        m_worker->requestSeek(m_seek, m_position);
}

void ClipPlayer::setForwardEnd(std::optional<MediaTime> end) { m_forwardEnd = end; }

void ClipPlayer::seek(MediaTime time, std::function<void(bool)> completion) {
    finishSeek(false);
    time = std::clamp(time, MediaTime{}, m_item.duration);
    m_seekCompletion = std::move(completion);
    m_seekTarget = time;
    ++m_seek;
    m_position = time;
    m_lastClock = time;
    if (m_status == Status::failed || m_status == Status::empty) return finishSeek(false);
    if (m_playing) {
        stopRun();
        startRun(time);
        m_seekRun = m_run;
        return;
    }
    m_seekRun = 0;
    m_worker->requestSeek(m_seek, time);
}

void ClipPlayer::seekShown(std::uint64_t seek, MediaTime time, const QImage& image) {
    if (seek != m_seek) return;
    m_frameChange.reset();
    m_frame = image;
    m_frameTime = time;
    emit frameChanged();
    if (m_seekRun == 0) finishSeek(true);
}

void ClipPlayer::finishSeek(bool finished) {
    auto completion = std::exchange(m_seekCompletion, {});
    m_seekRun = 0;
    if (completion)
        QMetaObject::invokeMethod(
            this, [completion, finished] { completion(finished); }, Qt::QueuedConnection);
}

void ClipPlayer::tick() {
    if (!m_playing) return;
    const MediaTime limit = end();
    MediaTime time = clockTime();
    const bool done = time >= limit;
    if (done) time = limit;
    m_position = time;

    const auto taken = m_worker->take(m_run, time);
    if (taken.latest) {
        // Ticks come twice as often as a 30 fps clip's pictures: only a new picture is news.
        const bool fresh = taken.latest->image.cacheKey() != m_frame.cacheKey();
        // Known only over the picture shown now, whatever the worker made meanwhile.
        if (fresh)
            m_frameChange = taken.changed && taken.changed->since == m_frame.cacheKey() ? taken.changed : std::nullopt;
        m_frame = taken.latest->image;
        m_frameTime = taken.latest->time;
        if (fresh) emit frameChanged();
        if (m_seekRun == m_run && m_seekCompletion) finishSeek(true);
    }
    const std::int64_t due = (time - m_runFrom).ticks * kTickRate / MediaTime::kTicksPerSecond;
    if (!done && due > m_lastLateIndex && taken.newest < due) {
        ++m_lateFrames;
        m_lastLateIndex = due;
    }
    emit ticked();
    if (!done) return;
    stopRun();
    m_playing = false;
    m_ticker.stop();
    emit playingChanged();
    emit reachedEnd();
}

void ClipPlayer::fail(const Failure& failure) {
    if (m_status == Status::failed) return;
    const bool wasPlaying = m_playing;
    stopRun();
    m_playing = false;
    m_ticker.stop();
    m_status = Status::failed;
    m_error = failure;
    finishSeek(false);
    if (wasPlaying) emit playingChanged();
    emit statusChanged();
}

void ClipPlayer::audioLost() {
    if (m_playing && !m_priming && m_clock == Clock::audio) {
        m_timerFrom = clockTime();
        m_timer.start();
    }
    m_audioReady = false;
    m_clock = Clock::timer;
}

}  // namespace glimmet::media
