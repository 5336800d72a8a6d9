#include "editing/ClipPlayback.h"
#include "media/AudioMix.h"
#include "media/CompositionFrames.h"
#include "media/FrameConverter.h"
#include "media/FramePool.h"
#include "media/MovieWriter.h"
#include "media/VideoCopy.h"
#include "platform/FileErrors.h"
#include "platform/Uuid.h"
#include "sharing/InkOverlayCache.h"
#include "sharing/MarkedMedia.h"
#include "store/ActiveWriters.h"
#include "store/StillDecoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSet>
#include <QUuid>

#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <fcntl.h>
#include <unistd.h>

namespace glimmet {

namespace {

using media::MediaTime;

constexpr int kRate = 30;
constexpr int kTrimTimescale = 60000;

int evenSide(int side) { return std::max(2, side % 2 ? side + 1 : side); }

media::VideoEncoding encodingFor(QSize size) {
    media::VideoEncoding encoding;
    encoding.width = size.width();
    encoding.height = size.height();
    encoding.bitRate = std::max<std::int64_t>(4'000'000, std::int64_t(size.width()) * size.height() * 3);
    return encoding;
}

MediaTime frameTime(std::int64_t n) { return MediaTime::fraction(n, kRate); }

// Trims the end first, then the start, so the first cut does not move the second; sound placements
// are cut with the pictures.
Result<void> applyTrims(media::Composition& composition, const ClipTimeline& timeline) {
    // A trim at or past the end cuts nothing, however far past it lies.
    if (timeline.trimEnd && *timeline.trimEnd < composition.duration().seconds()) {
        const auto end = MediaTime::fromSeconds(*timeline.trimEnd, kTrimTimescale);
        if (!end) return fileErrors::corruptFile();
        const MediaTime d = composition.duration();
        const MediaTime from = std::max(MediaTime{}, *end);
        if (from < d && !composition.video.remove(from, d - from)) return fileErrors::corruptFile();
        QList<media::AudioPlacement> kept;
        for (media::AudioPlacement placement : std::as_const(composition.audio)) {
            placement.length = std::min(placement.length, from - placement.at);
            if (placement.length.ticks > 0) kept.append(placement);
        }
        composition.audio = kept;
    }
    const double s = std::min(timeline.trimStart.value_or(0), composition.duration().seconds());
    if (s > 0) {
        const auto start = MediaTime::fromSeconds(s, kTrimTimescale);
        if (!start) return fileErrors::corruptFile();
        const MediaTime cut = std::min(*start, composition.duration());
        if (cut.ticks > 0 && !composition.video.remove(MediaTime{}, cut)) return fileErrors::corruptFile();
        QList<media::AudioPlacement> kept;
        for (media::AudioPlacement placement : std::as_const(composition.audio)) {
            // A placement that began before the cut starts inside its file.
            placement.at -= cut;
            if (placement.end().ticks > 0) kept.append(placement);
        }
        composition.audio = kept;
    }
    return {};
}

// Removes the file on every way out.
struct TemporaryFile {
    QString path;
    void remove() const { QFile::remove(path); }
    ~TemporaryFile() { remove(); }
};

// Moves a finished movie into place, never over an existing file.
Result<void> moveIntoPlace(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from), target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) return {};
    int error = errno;
    // File systems without the no-replace rename still refuse an existing name to link().
    if (error == EINVAL || error == ENOSYS) {
        if (::link(source.constData(), target.constData()) == 0) {
            ::unlink(source.constData());
            return {};
        }
        error = errno;
    }
    return Failure{fileErrors::kDomain, error == EEXIST ? 516 : int(fileErrors::writeUnknownCode),
                   QStringLiteral("Couldn’t move the movie to ") + to + QStringLiteral(": ") + qt_error_string(error)};
}

// The picture at the pool's size with the ink of `cache` at `t`, drawn straight into the pool's frame that
// goes to the encoder; the picture itself when it fits and no ink shows.
Result<media::VideoFrame> withInk(const media::VideoFrame& frame, InkOverlayCache& cache, double t,
                                  media::FrameConverter& converter, media::FramePool& pool) {
    const QSize size = pool.size();
    const auto overlay = cache.overlay(t, size.width(), size.height(), PictureColour::of(frame.raw()));
    if (!overlay && frame.size() == size && frame.format() == pool.format()) return frame;
    auto drawn = converter.pooledCopy(frame, pool);
    if (!drawn) return drawn.failure();
    if (overlay) overlay->blendInto(drawn->get());
    return media::VideoFrame::referencing(drawn->get(), frame.timeMicroseconds());
}

// A picture stretched over W × H, as a 4:2:0 frame; transparent parts are black.
Result<media::VideoFrame> pictureFrame(const QImage& picture, QSize size) {
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull()) return fileErrors::writeUnknown();
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        if (!painter.isActive()) return fileErrors::writeUnknown();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(QRect(QPoint(0, 0), size), picture);
    }
    auto rgb = media::FrameConverter::fromImage(canvas);
    if (!rgb) return fileErrors::writeUnknown();
    media::FrameConverter converter;
    auto yuv = converter.convert(*rgb, size, AV_PIX_FMT_YUV420P);
    if (!yuv) return fileErrors::writeUnknown();
    return yuv;
}

// The composition's narration, written as the pictures go.
class Narration {
public:
    explicit Narration(const media::Composition& composition, const CancelToken& cancel) {
        if (!composition.audio.isEmpty())
            m_mix = std::make_unique<media::AudioMix>(composition.audio, composition.duration(), cancel);
    }
    bool present() const { return bool(m_mix); }

    Result<void> writeUpTo(media::MovieWriter& writer, MediaTime time) {
        if (!m_mix) return {};
        m_samples.resize(4800);
        while (writer.audioPosition() < time) {
            const auto wanted = std::min<std::int64_t>(std::int64_t(m_samples.size()),
                                                       (time - writer.audioPosition()).frames(48000) + 1);
            auto n = m_mix->read(m_samples.data(), int(wanted));
            if (!n) return n.failure();
            if (*n == 0) break;
            if (auto written = writer.writeAudio(m_samples.data(), *n); !written) return written;
        }
        return {};
    }

private:
    std::unique_ptr<media::AudioMix> m_mix;
    std::vector<std::int16_t> m_samples;
};

// The composition's pictures at 30 per second, decoded a few frames ahead on a thread of their own, so
// that decoding overlaps the ink and encoding of the frames before: on a busy machine either may wait
// for a processor without holding up the other.
class FramesAhead {
public:
    FramesAhead(std::unique_ptr<media::CompositionFrames> frames, MediaTime duration)
        : m_frames(std::move(frames)), m_duration(duration), m_thread([this] { run(); }) {}
    ~FramesAhead() {
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    FramesAhead(const FramesAhead&) = delete;
    FramesAhead& operator=(const FramesAhead&) = delete;

    // The next frame in order; asked for no more often than there are frames before the duration.
    Result<media::VideoFrame> next() {
        std::unique_lock<std::mutex> hold(m_lock);
        m_changed.wait(hold, [this] { return !m_ready.empty(); });
        Result<media::VideoFrame> frame = std::move(m_ready.front());
        m_ready.pop_front();
        hold.unlock();
        m_changed.notify_all();
        return frame;
    }

private:
    static constexpr size_t kAhead = 3;

    void run() {
        for (std::int64_t n = 0; frameTime(n) < m_duration; ++n) {
            Result<media::VideoFrame> frame = m_frames->frameAt(frameTime(n));
            const bool failed = !frame;
            std::unique_lock<std::mutex> hold(m_lock);
            m_changed.wait(hold, [this] { return m_stop || m_ready.size() < kAhead; });
            if (m_stop) return;
            m_ready.push_back(std::move(frame));
            hold.unlock();
            m_changed.notify_all();
            // A failure is the last thing handed on.
            if (failed) return;
        }
    }

    std::unique_ptr<media::CompositionFrames> m_frames;
    const MediaTime m_duration;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Result<media::VideoFrame>> m_ready;
    bool m_stop = false;
    std::thread m_thread;
};

// Every frame at 30 per second over the composition, the ink drawn at composition time + offset.
Result<void> reencode(const QString& source, const media::Composition& composition,
                      const QList<ClipTimeline::Mark>& marks, double offset, const QString& to,
                      const CancelToken& cancel) {
    const MediaTime duration = composition.duration();
    if (duration.ticks <= 0) return fileErrors::corruptFile();
    const QSize size(evenSide(composition.size.width()), evenSide(composition.size.height()));

    // Where the composition yields no picture: the still itself, or black.
    std::optional<media::VideoFrame> fallback;
    const auto fallbackFrame = [&]() -> Result<media::VideoFrame> {
        if (fallback) return *fallback;
        QImage picture;
        if (QFileInfo(source).suffix() == u"png") picture = StillDecoder::decode(source).value_or(QImage());
        if (picture.isNull()) {
            picture = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
            picture.fill(Qt::black);
        }
        auto frame = pictureFrame(picture, size);
        if (!frame) return frame;
        fallback = *frame;
        return *frame;
    };

    std::unique_ptr<FramesAhead> frames;
    if (auto opened = media::CompositionFrames::open(composition, cancel))
        frames = std::make_unique<FramesAhead>(std::move(opened.value()), duration);
    else if (fileErrors::isCancelled(opened.failure()))
        return opened.failure();

    Narration narration(composition, cancel);
    auto writer = media::MovieWriter::create(to, encodingFor(size), narration.present());
    if (!writer) return writer.failure();
    InkOverlayCache cache(marks);
    // The feeding thread is the one every frame waits for: conversion shares its rows among threads.
    media::FrameConverter converter(0);
    media::FramePool pool(size, AV_PIX_FMT_YUV420P);
    for (std::int64_t n = 0; frameTime(n) < duration; ++n) {
        if (cancel.isCancelled()) return fileErrors::cancelled();
        Result<media::VideoFrame> base = frames ? frames->next() : fallbackFrame();
        if (!base) return base.failure();
        auto inked = withInk(*base, cache, frameTime(n).seconds() + offset, converter, pool);
        if (!inked) return inked.failure();
        if (auto written = writer.value()->writeVideo(*inked, frameTime(n)); !written) return written;
        if (auto sound = narration.writeUpTo(*writer.value(), std::min(duration, frameTime(n + 1))); !sound)
            return sound;
    }
    if (auto sound = narration.writeUpTo(*writer.value(), duration); !sound) return sound;
    return writer.value()->finish(duration);
}

}  // namespace

media::VideoEncoding MarkedMedia::narratedStillEncoding(QSize size) {
    media::VideoEncoding encoding = encodingFor(size);
    encoding.threads = 1;
    encoding.bFrames = 0;
    encoding.lookahead = 0;
    return encoding;
}

QList<int> MarkedMedia::stillFrames(double duration, const QList<ClipTimeline::Mark>& marks, double offset) {
    const double t = std::floor((duration - 1.0 / 60) * kRate);
    const int last = t >= 1 ? int(t) : 0;
    QSet<int> frames{0};
    if (t > kRate)
        for (int n = kRate; n < last; n += kRate) frames.insert(n);
    const auto add = [&](double time) {
        const double x = time - offset;
        if (x > 0 && x < duration) frames.insert(int(std::min<double>(last, std::max(0.0, std::ceil(kRate * x)))));
    };
    for (const ClipTimeline::Mark& mark : marks) {
        if (mark.end) add(*mark.end);
        // A stroke's first sample shows nothing by itself.
        for (qsizetype i = mark.samples.size() > 1 ? 1 : 0; i < mark.samples.size(); ++i) add(mark.samples.at(i).time);
    }
    if (t > 0) frames.insert(last);
    QList<int> sorted(frames.begin(), frames.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

Result<void> MarkedMedia::narratedStill(const QString& image, const media::Composition& composition,
                                        const QList<ClipTimeline::Mark>& marks, double offset,
                                        const QString& destination, const CancelToken& cancel) {
    const MediaTime duration = composition.duration();
    if (duration.ticks <= 0) return fileErrors::corruptFile();
    std::optional<QImage> picture = StillDecoder::decode(image);
    if (!picture) return fileErrors::corruptFile();
    const QSize size(std::max(2, 2 * ((picture->width() + 1) / 2)), std::max(2, 2 * ((picture->height() + 1) / 2)));
    // The still is drawn and converted once; each frame starts from it, and the picture is let go
    // before the encoder sets up its own.
    auto base = pictureFrame(*picture, size);
    picture.reset();
    if (!base) return base.failure();

    const QList<int> frames = stillFrames(duration.seconds(), marks, offset);
    Narration narration(composition, cancel);
    auto writer = media::MovieWriter::create(destination, narratedStillEncoding(size), narration.present());
    if (!writer) return writer.failure();
    InkOverlayCache cache(marks);
    media::FrameConverter converter;
    media::FramePool pool(size, AV_PIX_FMT_YUV420P);
    for (qsizetype i = 0; i < frames.size(); ++i) {
        if (cancel.isCancelled()) return fileErrors::cancelled();
        const int n = frames.at(i);
        auto frame = marks.isEmpty() ? Result<media::VideoFrame>(*base)
                                     : withInk(*base, cache, double(n) / kRate + offset, converter, pool);
        if (!frame) return frame.failure();
        if (auto written = writer.value()->writeVideo(*frame, frameTime(n)); !written) return written;
        const MediaTime next = i + 1 < frames.size() ? frameTime(frames.at(i + 1)) : duration;
        if (auto sound = narration.writeUpTo(*writer.value(), next); !sound) return sound;
    }
    if (auto sound = narration.writeUpTo(*writer.value(), duration); !sound) return sound;
    // The last frame lasts until the end of the movie.
    return writer.value()->finish(duration);
}

Result<void> MarkedMedia::movie(const QString& source, const QString& destination, ActiveWriters& writers,
                                const CancelToken& cancel) {
    auto clip = ClipPlayback::load(source, true, cancel);
    if (!clip) return clip.failure();
    if (cancel.isCancelled()) return fileErrors::cancelled();
    media::Composition composition = clip->composition;
    if (auto trimmed = applyTrims(composition, clip->timeline); !trimmed) return trimmed.failure();
    if (clip->warning) return fileErrors::corruptFile();

    const ClipTimeline& timeline = clip->timeline;
    const double offset = timeline.trimStart.value_or(0);
    const bool still = QFileInfo(source).suffix() == u"png";
    const bool holds = !timeline.holds.value_or(QList<ClipTimeline::Hold>{}).isEmpty() ||
                       !timeline.freezes.value_or(QList<ClipTimeline::Hold>{}).isEmpty();
    const bool picturesAsRecorded = !still && timeline.marks.isEmpty() && !holds;

    // The sweep deletes what nobody holds in "Rendered": the name is held before the file exists and
    // released only after it has been moved or removed.
    const QString temporaryPath =
        QFileInfo(destination).dir().filePath(uuidText(QUuid::createUuid()) + QStringLiteral(".mp4"));
    const ActiveWriters::Lease lease =
        writers.hold(QFileInfo(source).absoluteDir().relativeFilePath(QFileInfo(temporaryPath).absoluteFilePath()));
    const TemporaryFile temporary{temporaryPath};

    bool done = false;
    if (still) {
        done = bool(narratedStill(source, composition, timeline.marks, offset, temporary.path, cancel));
        if (!done) temporary.remove();
    }
    if (!done && picturesAsRecorded && clip->playableVoices.isEmpty()) {
        if (cancel.isCancelled()) return fileErrors::cancelled();
        done = bool(media::copyComposition(composition, temporary.path, false, cancel));
        if (!done) temporary.remove();
    }
    if (!done && picturesAsRecorded && !clip->playableVoices.isEmpty()) {
        done = bool(media::copyComposition(composition, temporary.path, true, cancel));
        if (!done) temporary.remove();
    }
    if (!done) {
        if (cancel.isCancelled()) return fileErrors::cancelled();
        if (auto encoded = reencode(source, composition, timeline.marks, offset, temporary.path, cancel); !encoded)
            return encoded.failure();
    }
    if (cancel.isCancelled()) return fileErrors::cancelled();
    return moveIntoPlace(temporary.path, destination);
}

}  // namespace glimmet
