#pragma once

#include "devices/usb/RecordingGeometry.h"
#include "devices/usb/SerialQueue.h"
#include "media/FrameConverter.h"
#include "media/MediaSource.h"
#include "media/MovieWriter.h"
#include "media/VideoFrame.h"
#include "platform/Result.h"
#include "store/ActiveWriters.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace glimmet {

// Runs the capture of one attached screen: reads its frames on a thread of its own, keeps the latest
// one, hands frames to the live picture while display is enabled, writes PNG stills and records an
// H.264 movie that starts with the first frame after recording was armed.
//
// The owner calls every operation from one thread (the main thread). Work happens on the capture
// queue (set-up, frames, the recording's time line, callbacks), the record queue (the movie's
// encoder) and the encode queue (PNG stills); the frame state is shared under one lock. Callbacks and completions
// arrive on those queues; the owner moves them to its own thread.
class CaptureWorker : public std::enable_shared_from_this<CaptureWorker> {
public:
    // Finds the source of a device; called on the capture queue at set-up.
    using SourceLocator = std::function<std::optional<media::MediaSource>(const QString& deviceID)>;
    // Receives every frame while display is enabled, on the capture queue.
    using FrameSink = std::function<void(const media::VideoFrame&)>;
    using Completion = std::function<void(Result<QString>)>;

    struct Statistics {
        std::int64_t framesReceived = 0;
        // Frames lost: a live source's frames that made way for newer ones while the capture queue was
        // behind, and frames of a recording that came while the encoder was not ready for more.
        std::int64_t framesDropped = 0;
        std::int64_t framesRecorded = 0;

        bool operator==(const Statistics&) const = default;
    };

    // The movie's x264 preset: fast enough for a live screen on an ordinary machine.
    static inline const QString kEncoderPreset = QStringLiteral("veryfast");

    // `writers` (may be null) holds each recording's file name until the movie is finished.
    static std::shared_ptr<CaptureWorker> create(QString deviceID, SourceLocator locate, FrameSink sink,
                                                 std::shared_ptr<ActiveWriters> writers = {});
    ~CaptureWorker();
    CaptureWorker(const CaptureWorker&) = delete;
    CaptureWorker& operator=(const CaptureWorker&) = delete;

    // Set before start(); called on the capture queue (a writer failure on the record queue).
    std::function<void(QSize)> onStreamReady;
    std::function<void(QString)> onFailure;

    const QString& deviceID() const { return m_deviceID; }

    void start();
    // Display off at once; then discards a recording in progress, ends the capture and clears the frame state.
    void stop();
    // Restarts a capture that has produced no frame yet, unless a recording is armed.
    void retryIfEmpty();

    // Creates the file's folder at once (the error comes back here), then arms the recording.
    Result<void> startRecording(const QString& path);
    void stopRecording(Completion done);
    void cancelRecording();
    // Takes the latest frame now and writes it as PNG on the encode queue; without a frame the
    // completion runs at once, on the calling thread.
    void capturePNG(const QString& path, Completion done);

    // Reads under the frame-state lock, from any thread.
    std::optional<QSize> latestSize() const;
    bool displayEnabled() const;
    void setDisplayEnabled(bool enabled);
    std::optional<double> latestRecordingTime() const;
    media::VideoFrame latestFrame() const;
    // The latest frame as a picture of its full size, or a null image.
    QImage latestImage() const;

    Statistics statistics() const;

private:
    struct Session;

    CaptureWorker(QString deviceID, SourceLocator locate, FrameSink sink, std::shared_ptr<ActiveWriters> writers);

    void setUpAndRunSession();
    std::shared_ptr<Session> openSession(const media::MediaSource& source, QString* failure);
    void endSession();
    void readFrames(const std::shared_ptr<Session>& session);
    void handOff(const std::shared_ptr<Session>& session, media::VideoFrame frame);
    void deliverPending(const std::shared_ptr<Session>& session);
    void handleFrame(const media::VideoFrame& frame);
    struct Recording;
    void requestWriter(const RecordingGeometry& geometry);
    // Posts a frame the backlog has room for (or the held last one) to the encoder.
    void encode(const std::shared_ptr<Recording>& recording, const media::VideoFrame& frame, std::int64_t offset);
    static bool writeFrame(Recording& recording, const media::VideoFrame& frame, std::int64_t offset);
    void cancelRecordingLocked();
    void fail(const QString& message);

    const QString m_deviceID;
    const SourceLocator m_locate;
    const FrameSink m_sink;
    const std::shared_ptr<ActiveWriters> m_writers;

    // Guards exactly the frame state below; held only to copy or set it.
    mutable std::mutex m_stateMutex;
    media::VideoFrame m_latestFrame;
    std::optional<QSize> m_latestSize;
    bool m_displayEnabled = true;
    std::optional<double> m_latestRecordingTime;

    // Confined to the capture queue.
    std::optional<media::MediaSource> m_source;
    std::shared_ptr<Session> m_session;
    std::optional<QSize> m_lastReportedSize;
    std::shared_ptr<Recording> m_recording;
    bool m_isRecording = false;

    // Confined to the encode queue.
    media::FrameConverter m_stillConverter;

    std::atomic<std::int64_t> m_framesReceived{0};
    std::atomic<std::int64_t> m_framesDropped{0};
    std::atomic<std::int64_t> m_framesRecorded{0};

    // Last members: destroyed first, so queued work never outlives the state it touches.
    SerialQueue m_encodeQueue{QStringLiteral("usb-encode")};
    SerialQueue m_recordQueue{QStringLiteral("usb-record")};
    SerialQueue m_queue{QStringLiteral("usb-capture")};
};

}  // namespace glimmet
