#pragma once

#include "devices/preview/LiveSampleBufferSink.h"
#include "devices/session/PreviewCodec.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QSize>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace glimmet {

class SessionLink;

// The observable live picture of one device source, main thread only. Wireless frames are pulled one
// at a time over the session link and decoded on a thread of their own, one frame at a time: a frame
// that arrives while one is decoding waits, a newer one replaces it, and the decode they supersede is
// dropped, so only the newest frame is ever shown. A USB source streams samples
// straight through `sampleSink` and only its size is published here.
class LivePreview : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<double> frameTime READ frameTime NOTIFY frameTimeChanged)
    Q_PROPERTY(std::optional<QSize> size READ size NOTIFY sizeChanged)
    Q_PROPERTY(bool hasDirectStream READ hasDirectStream NOTIFY hasDirectStreamChanged)
    Q_PROPERTY(QImage frame READ frame NOTIFY frameChanged)
    Q_PROPERTY(bool waiting READ waiting NOTIFY waitingChanged)
    Q_PROPERTY(bool visible READ visible WRITE setVisible NOTIFY visibleChanged)

public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using Unpacker = std::function<PreviewCodec::Unpacked(const QByteArray&)>;

    explicit LivePreview(QObject* parent = nullptr);
    ~LivePreview() override;

    LiveSampleBufferSink& sampleSink() { return m_sampleSink; }

    // Installed by the USB controller for the life of a capture session; read by the live take.
    std::function<std::optional<QImage>()> snapshotCurrentFrame;
    std::function<std::optional<double>()> currentFrameTimeProvider;

    std::optional<double> frameTime() const { return m_frameTime; }
    std::optional<QSize> size() const { return m_size; }
    bool hasDirectStream() const { return m_hasDirectStream; }
    QImage frame() const { return m_frame; }
    bool waiting() const { return m_waiting; }
    bool visible() const { return m_visible; }
    // Setting false always runs the hide rule, also when already hidden.
    void setVisible(bool visible);

    // Asks the companion for a frame unless one is outstanding; resends after 2 s without a first picture.
    void replenish(SessionLink* link);
    // A previewFrame payload, or an empty one for previewUnavailable. With a link and `active`, the next
    // frame is asked for before this one is decoded.
    void receive(const QByteArray& payload, SessionLink* link, bool active);
    void reset();
    void markDirectStreamActive(QSize size);

    // Seams for tests: the monotonic clock and the background decode.
    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setUnpacker(Unpacker unpacker) { m_unpacker = std::move(unpacker); }

signals:
    void frameTimeChanged();
    void sizeChanged();
    void hasDirectStreamChanged();
    void frameChanged();
    void waitingChanged();
    void visibleChanged();

private:
    void startDecode(QByteArray payload);
    void decodeFinished(const PreviewCodec::Unpacked& result, std::uint64_t generation);
    void applyDecodedFrame(const QImage& frame, std::optional<double> time);
    void requestFrame(SessionLink* link);
    void hide();
    void setFrame(const QImage& frame);
    void setFrameTime(std::optional<double> time);
    void setSize(std::optional<QSize> size);
    void setHasDirectStream(bool value);
    void setWaiting(bool value);

    LiveSampleBufferSink m_sampleSink;
    std::optional<double> m_frameTime;
    std::optional<QSize> m_size;
    bool m_hasDirectStream = false;
    QImage m_frame;
    bool m_waiting = false;
    std::optional<std::chrono::steady_clock::time_point> m_requestedAt;
    bool m_requestInFlight = false;
    std::uint64_t m_decodeGeneration = 0;
    bool m_decoding = false;
    std::optional<QByteArray> m_waitingPayload;
    bool m_visible = false;
    Clock m_clock = [] { return std::chrono::steady_clock::now(); };
    Unpacker m_unpacker = [](const QByteArray& payload) { return PreviewCodec::unpack(payload); };
};

}  // namespace glimmet
