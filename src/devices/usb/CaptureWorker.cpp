#include "devices/usb/CaptureWorker.h"

#include "devices/usb/PrivateFolder.h"
#include "devices/usb/RecordingGeometry.h"
#include "devices/usb/USBErrors.h"
#include "media/MediaInput.h"
#include "media/PngEncoder.h"
#include "platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <thread>
#include <utility>

namespace glimmet {

using media::MediaInput;
using media::VideoFrame;

namespace {

// Frames travel through the worker in the planar 4:2:0 form the encoder takes, so a recording never
// converts them again.
constexpr AVPixelFormat kFrameFormat = AV_PIX_FMT_YUV420P;

// How long the reader rests when a live device has nothing yet.
constexpr std::chrono::milliseconds kPollInterval{2};

// Frames a live source may have waiting for the capture queue (a quarter second at 30 frames per
// second): enough to ride out an encoder hiccup, few enough that the picture never lags behind.
constexpr size_t kLiveBacklog = 8;

// Frames that may wait for the encoder (two thirds of a second): setting up an encoder takes a few
// frames' time, and so does an occasional slow frame.
constexpr int kRecordingBacklog = 20;

bool meansMissingDevice(int averror) {
    return averror == AVERROR(ENOENT) || averror == AVERROR(ENODEV) || averror == AVERROR(ENXIO);
}

}  // namespace

// One recording into one file. The capture queue owns the time line; the writer lives on the record
// queue, so setting it up and encoding never hold back the frames.
struct CaptureWorker::Recording {
    QString path;
    ActiveWriters::Lease lease;
    // Capture queue.
    std::optional<RecordingGeometry> requested;
    std::optional<std::int64_t> start;
    // The latest frame that found the encoder busy: it goes in at the end if no later frame does,
    // so the movie lasts as long as the recording even when its last frames came too fast.
    std::optional<std::pair<VideoFrame, std::int64_t>> held;
    std::mutex backlogMutex;
    std::condition_variable backlogShrank;
    int backlog = 0;
    std::atomic<bool> failed{false};
    // Record queue.
    std::unique_ptr<media::MovieWriter> writer;
    media::FrameConverter converter;
};

// One open capture: its input, the thread that reads it and the one-frame hand-over to the queue.
struct CaptureWorker::Session {
    std::unique_ptr<MediaInput> input;
    bool live = false;
    std::thread reader;
    std::atomic<bool> stopping{false};

    std::mutex slotMutex;
    std::condition_variable slotFreed;
    std::deque<VideoFrame> pending;
    bool deliveryPosted = false;
};

std::shared_ptr<CaptureWorker> CaptureWorker::create(QString deviceID, SourceLocator locate, FrameSink sink,
                                                     std::shared_ptr<ActiveWriters> writers) {
    return std::shared_ptr<CaptureWorker>(
        new CaptureWorker(std::move(deviceID), std::move(locate), std::move(sink), std::move(writers)));
}

CaptureWorker::CaptureWorker(QString deviceID, SourceLocator locate, FrameSink sink,
                             std::shared_ptr<ActiveWriters> writers)
    : m_deviceID(std::move(deviceID)),
      m_locate(std::move(locate)),
      m_sink(std::move(sink)),
      m_writers(std::move(writers)) {}

CaptureWorker::~CaptureWorker() {
    // Owners call stop() first; a worker dropped without it still never leaves a reader running
    // or a half-written movie behind.
    endSession();
    cancelRecordingLocked();
}

// MARK: operations posted by the owner

void CaptureWorker::start() {
    m_queue.post([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->setUpAndRunSession();
    });
}

void CaptureWorker::stop() {
    setDisplayEnabled(false);
    // Holds the worker until the work has run.
    m_queue.post([self = shared_from_this()] {
        self->cancelRecordingLocked();
        self->endSession();
        self->m_source.reset();
        {
            std::lock_guard lock(self->m_stateMutex);
            self->m_latestFrame = {};
            self->m_latestSize.reset();
            self->m_latestRecordingTime.reset();
        }
        self->m_lastReportedSize.reset();
    });
}

void CaptureWorker::retryIfEmpty() {
    m_queue.post([weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self || !self->m_source || self->latestSize() || self->m_isRecording) return;
        self->endSession();
        // The device is looked up again: its node may have changed while it gave no picture.
        if (auto located = self->m_locate ? self->m_locate(self->m_deviceID) : std::nullopt) self->m_source = located;
        QString failure;
        // A restart that fails stays quiet; the next retry tries again.
        self->m_session = self->openSession(*self->m_source, &failure);
    });
}

Result<void> CaptureWorker::startRecording(const QString& path) {
    if (auto made = makePrivateFolders(QFileInfo(path).absolutePath()); !made) return made;
    auto recording = std::make_shared<Recording>();
    recording->path = path;
    // The name is held from now on, so no sweep can take the file before the movie is finished.
    if (m_writers) recording->lease = m_writers->hold(QFileInfo(path).fileName());
    m_queue.post([weak = weak_from_this(), recording] {
        auto self = weak.lock();
        if (!self) return;
        self->cancelRecordingLocked();
        self->m_recording = recording;
        self->m_isRecording = true;
        // Setting up the encoder takes a few frames' time; with frames already flowing it starts
        // now rather than with the first frame of the movie.
        if (auto size = self->latestSize()) self->requestWriter(recordingGeometry(size->width(), size->height()));
    });
    return {};
}

void CaptureWorker::stopRecording(Completion done) {
    m_queue.post([weak = weak_from_this(), done = std::move(done)]() mutable {
        auto self = weak.lock();
        if (!self) {
            done(usb::fileWriteUnknown());
            return;
        }
        self->m_isRecording = false;
        auto recording = self->m_recording;
        if (!recording || !recording->start || recording->failed) {
            self->cancelRecordingLocked();
            // Answers once the discarded file is gone.
            self->m_recordQueue.post([done = std::move(done)] { done(usb::noFramesCaptured()); });
            return;
        }
        self->m_recording.reset();
        if (recording->held) {
            // The last frame goes in past the backlog's limit: the encoder gets no more after it.
            auto [frame, offset] = *std::exchange(recording->held, std::nullopt);
            {
                std::lock_guard lock(recording->backlogMutex);
                ++recording->backlog;
            }
            self->encode(recording, frame, offset);
        }
        // Finishing flushes the encoder and moves the index to the front, behind the frames still
        // waiting for the encoder; new frames keep coming meanwhile.
        self->m_recordQueue.post([recording, done = std::move(done)] {
            Result<QString> result = usb::fileWriteUnknown();
            if (!recording->writer) {
                // Its set-up failed; the failure was reported then.
            } else if (recording->writer->framesWritten() == 0) {
                result = usb::noFramesCaptured();
            } else if (auto finished = recording->writer->finish(); !finished) {
                result = finished.failure();
            } else {
                result = recording->path;
            }
            recording->writer.reset();
            if (!result) QFile::remove(recording->path);
            recording->lease.release();
            done(std::move(result));
        });
    });
}

void CaptureWorker::cancelRecording() {
    m_queue.post([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->cancelRecordingLocked();
    });
}

void CaptureWorker::capturePNG(const QString& path, Completion done) {
    VideoFrame frame = latestFrame();
    if (frame.isNull()) {
        done(usb::noFrameYet());
        return;
    }
    m_encodeQueue.post([self = shared_from_this(), frame, path, done = std::move(done)] {
        auto image = self->m_stillConverter.toImage(frame);
        if (!image) {
            done(usb::screenshotEncodingFailed());
            return;
        }
        if (auto made = makePrivateFolders(QFileInfo(path).absolutePath()); !made) {
            done(made.failure());
            return;
        }
        const QByteArray bytes = PngEncoder::encode(*image);
        if (bytes.isEmpty()) {
            done(usb::screenshotEncodingFailed());
            return;
        }
        // Written whole or not at all: nobody ever sees half a screenshot.
        if (!writeFileAtomically(path, bytes)) {
            done(usb::fileWriteUnknown());
            return;
        }
        done(path);
    });
}

// MARK: locked reads

std::optional<QSize> CaptureWorker::latestSize() const {
    std::lock_guard lock(m_stateMutex);
    return m_latestSize;
}

bool CaptureWorker::displayEnabled() const {
    std::lock_guard lock(m_stateMutex);
    return m_displayEnabled;
}

void CaptureWorker::setDisplayEnabled(bool enabled) {
    std::lock_guard lock(m_stateMutex);
    m_displayEnabled = enabled;
}

std::optional<double> CaptureWorker::latestRecordingTime() const {
    std::lock_guard lock(m_stateMutex);
    return m_latestRecordingTime;
}

VideoFrame CaptureWorker::latestFrame() const {
    std::lock_guard lock(m_stateMutex);
    return m_latestFrame;
}

QImage CaptureWorker::latestImage() const {
    const VideoFrame frame = latestFrame();
    if (frame.isNull()) return {};
    media::FrameConverter converter;
    auto image = converter.toImage(frame);
    return image ? *image : QImage();
}

CaptureWorker::Statistics CaptureWorker::statistics() const {
    return {m_framesReceived.load(), m_framesDropped.load(), m_framesRecorded.load()};
}

// MARK: the capture queue

void CaptureWorker::fail(const QString& message) {
    if (onFailure) onFailure(message);
}

void CaptureWorker::setUpAndRunSession() {
    const std::optional<media::MediaSource> source = m_locate ? m_locate(m_deviceID) : std::nullopt;
    if (!source) {
        fail(usb::kDeviceNotFound);
        return;
    }
    QString failure;
    auto session = openSession(*source, &failure);
    if (!session) {
        fail(failure);
        return;
    }
    endSession();
    m_source = source;
    m_session = std::move(session);
}

std::shared_ptr<CaptureWorker::Session> CaptureWorker::openSession(const media::MediaSource& source, QString* failure) {
    auto input = MediaInput::open(source);
    if (!input) {
        const int code = input.failure().code;
        if (meansMissingDevice(code)) {
            *failure = usb::kDeviceNotFound;
        } else if (code == AVERROR_STREAM_NOT_FOUND || code == AVERROR_DECODER_NOT_FOUND) {
            *failure = usb::kCannotAttach;
        } else {
            *failure = input.failure().message;
        }
        return nullptr;
    }
    auto session = std::make_shared<Session>();
    session->input = std::move(input).value();
    session->live = source.live;
    session->reader = std::thread([this, session] { readFrames(session); });
    return session;
}

void CaptureWorker::endSession() {
    if (!m_session) return;
    auto session = std::move(m_session);
    session->stopping = true;
    session->input->interrupt();
    session->slotFreed.notify_all();
    if (session->reader.joinable()) session->reader.join();
}

// MARK: the reader thread

void CaptureWorker::readFrames(const std::shared_ptr<Session>& session) {
    pthread_setname_np(pthread_self(), "usb-read");
    media::FrameConverter converter;
    while (!session->stopping) {
        auto frame = session->input->nextVideoFrame();
        if (!frame) {
            if (frame.failure().code == MediaInput::kTryAgain) {
                std::this_thread::sleep_for(kPollInterval);
                continue;
            }
            // The device stopped delivering; the owner learns of a lost device from the device list.
            return;
        }
        auto converted = converter.convert(*frame, frame->size(), kFrameFormat);
        if (!converted) continue;
        handOff(session, std::move(converted).value());
    }
}

void CaptureWorker::handOff(const std::shared_ptr<Session>& session, VideoFrame frame) {
    std::unique_lock lock(session->slotMutex);
    if (session->live) {
        if (session->pending.size() >= kLiveBacklog) {
            // The oldest late frame makes way for the newest instead of the backlog growing.
            session->pending.pop_front();
            ++m_framesDropped;
        }
    } else {
        session->slotFreed.wait(lock, [&] { return session->pending.empty() || session->stopping.load(); });
        if (session->stopping) return;
    }
    session->pending.push_back(std::move(frame));
    if (session->deliveryPosted) return;
    session->deliveryPosted = true;
    lock.unlock();
    m_queue.post([weak = weak_from_this(), session] {
        if (auto self = weak.lock()) self->deliverPending(session);
    });
}

// MARK: frames on the capture queue

void CaptureWorker::deliverPending(const std::shared_ptr<Session>& session) {
    std::optional<VideoFrame> frame;
    {
        std::lock_guard lock(session->slotMutex);
        if (!session->pending.empty()) {
            frame = std::move(session->pending.front());
            session->pending.pop_front();
        }
        // One posted delivery per waiting frame keeps the queue's other work interleaved with frames.
        session->deliveryPosted = !session->pending.empty();
    }
    session->slotFreed.notify_all();
    if (session->deliveryPosted) {
        m_queue.post([weak = weak_from_this(), session] {
            if (auto self = weak.lock()) self->deliverPending(session);
        });
    }
    // Frames of a session that has ended since are dropped.
    if (frame && session == m_session) handleFrame(*frame);
}

void CaptureWorker::handleFrame(const VideoFrame& frame) {
    ++m_framesReceived;
    const QSize size = frame.size();
    std::optional<double> recordingTime;
    if (m_isRecording && m_recording && !m_recording->failed) {
        auto recording = m_recording;
        const RecordingGeometry geometry = recordingGeometry(size.width(), size.height());
        // The movie takes the size of its first frame; a writer made ahead for another size is made again.
        if (!recording->start && recording->requested != geometry) requestWriter(geometry);
        const std::int64_t t = frame.timeMicroseconds();
        if (!recording->start) recording->start = t;
        const std::int64_t offset = t - *recording->start;
        recordingTime = double(offset) / 1e6;
        bool ready = true;
        {
            std::unique_lock lock(recording->backlogMutex);
            if (m_session && !m_session->live) {
                // A source that waits for its reader waits for the encoder too: it loses nothing.
                recording->backlogShrank.wait(lock, [&] { return recording->backlog < kRecordingBacklog; });
            }
            ready = recording->backlog < kRecordingBacklog;
            if (ready) ++recording->backlog;
        }
        // A frame held back before this one is lost; the time line goes on.
        if (recording->held) {
            recording->held.reset();
            ++m_framesDropped;
        }
        if (ready) {
            encode(recording, frame, offset);
        } else {
            // The encoder is not ready for more: the frame waits for a later one to replace it.
            recording->held.emplace(frame, offset);
        }
    }

    bool display = false;
    {
        std::lock_guard lock(m_stateMutex);
        m_latestFrame = frame;
        m_latestSize = size;
        m_latestRecordingTime = recordingTime;
        display = m_displayEnabled;
    }
    if (display && m_sink) m_sink(frame);

    if (m_lastReportedSize == size) return;
    m_lastReportedSize = size;
    if (onStreamReady) onStreamReady(size);
}

void CaptureWorker::encode(const std::shared_ptr<Recording>& recording, const VideoFrame& frame, std::int64_t offset) {
    m_recordQueue.post([weak = weak_from_this(), recording, frame, offset] {
        if (writeFrame(*recording, frame, offset)) {
            if (auto self = weak.lock()) ++self->m_framesRecorded;
        }
        {
            std::lock_guard lock(recording->backlogMutex);
            --recording->backlog;
        }
        recording->backlogShrank.notify_all();
    });
}

void CaptureWorker::requestWriter(const RecordingGeometry& geometry) {
    auto recording = m_recording;
    recording->requested = geometry;
    m_recordQueue.post([weak = weak_from_this(), recording, geometry] {
        recording->writer.reset();
        QString failure;
        if (QFileInfo::exists(recording->path)) {
            QFile old(recording->path);
            if (!old.remove()) failure = old.errorString();
        }
        if (failure.isEmpty()) {
            media::VideoEncoding encoding;
            encoding.width = geometry.width;
            encoding.height = geometry.height;
            encoding.bitRate = geometry.bitRate;
            encoding.pixelFormat = kFrameFormat;
            encoding.preset = kEncoderPreset;
            encoding.profile = QStringLiteral("high");
            auto writer = media::MovieWriter::create(recording->path, encoding);
            if (writer) {
                recording->writer = std::move(writer).value();
                return;
            }
            failure = writer.failure().message;
        }
        recording->failed = true;
        auto self = weak.lock();
        if (!self) return;
        self->fail(failure);
        self->m_queue.post([weak, recording] {
            auto self = weak.lock();
            if (self && self->m_recording == recording) self->cancelRecordingLocked();
        });
    });
}

bool CaptureWorker::writeFrame(Recording& recording, const VideoFrame& frame, std::int64_t offset) {
    if (!recording.writer) return false;
    const media::VideoEncoding& encoding = recording.writer->videoEncoding();
    const QSize movieSize(encoding.width, encoding.height);
    // Frames as large as the movie or larger are cut to it (odd sides lose one line); others are scaled.
    VideoFrame picture = frame.width() >= movieSize.width() && frame.height() >= movieSize.height()
                             ? frame.cropped(movieSize.width(), movieSize.height())
                             : VideoFrame();
    if (picture.isNull()) {
        auto scaled = recording.converter.convert(frame, movieSize, encoding.pixelFormat);
        if (!scaled) return false;
        picture = *scaled;
    }
    return bool(recording.writer->writeVideo(picture, offset));
}

void CaptureWorker::cancelRecordingLocked() {
    m_isRecording = false;
    auto recording = std::move(m_recording);
    if (!recording) return;
    if (recording->held) {
        recording->held.reset();
        ++m_framesDropped;
    }
    m_recordQueue.post([recording] {
        recording->writer.reset();
        QFile::remove(recording->path);
        recording->lease.release();
    });
}

}  // namespace glimmet
