/*
 * Keeps one observable picture for a device source, either pulled over a session link or streamed
 * directly. On the pull path, replenish() sends a request, receive() takes the answer, and
 * startDecode() hands it to a worker whose result comes back through decodeFinished() to the
 * setters. A generation counter ties a decode to the state it started from, so a result that was
 * overtaken is discarded. The setters signal only real changes, and setFrame() also rewrites the
 * size, which makes the order of calls matter.
 */
#include "devices/preview/LivePreview.h"

#include "devices/session/SessionLink.h"
#include "platform/Logging.h"

#include <QFutureWatcher>
#include <QtConcurrent>

namespace glimmet {

namespace {
constexpr auto resendAfter = std::chrono::seconds(2);

// Not the shared pool: captures are saved and the keychain is read there, and a slow frame must not
// hold them up (nor they a frame).
QThreadPool& decodeThread() {
    // Allocated once and never deleted, since a QThreadPool's destructor waits for its running
    // work. The single thread is shared by all previews, so their decodes run one after another.
    static QThreadPool* pool = [] {
        auto* created = new QThreadPool;
        created->setObjectName(QStringLiteral("dev.kestrow.glimmet.preview-decode"));
        created->setMaxThreadCount(1);
        return created;
    }();
    return *pool;
}
}  // namespace

LivePreview::LivePreview(QObject* parent) : QObject(parent) {}

LivePreview::~LivePreview() = default;

void LivePreview::setVisible(bool visible) {
    if (m_visible != visible) {
        m_visible = visible;
        emit visibleChanged();
    }
    if (!visible) hide();
}

void LivePreview::hide() {
    m_requestedAt.reset();
    m_requestInFlight = false;
    // A decode that is already running is not stopped, so m_decoding stays set and its result is
    // disowned here. Without this step, hiding and showing again before it ends would let the old
    // picture appear.
    ++m_decodeGeneration;
    m_waitingPayload.reset();
    setFrame(QImage());
    setHasDirectStream(false);
    setWaiting(false);
    m_sampleSink.flush();
}

void LivePreview::requestFrame(SessionLink* link) {
    m_requestInFlight = true;
    m_requestedAt = m_clock();
    if (link) link->send(Message::requestPreview);
}

void LivePreview::replenish(SessionLink* link) {
    if (!m_visible) return;
    if (!m_requestInFlight) {
        requestFrame(link);
        return;
    }
    // Applies only while no picture is held: with a request at 10.0 s, a call at 12.0 s does
    // nothing and one at 12.1 s sends again and restarts the wait.
    if (m_requestedAt && m_clock() - *m_requestedAt > resendAfter && m_frame.isNull()) {
        qCInfo(logPreview) << "Wireless preview timed out waiting for initial frame; retrying requestPreview";
        setWaiting(true);
        m_requestedAt = m_clock();
        if (link) link->send(Message::requestPreview);
    }
}

void LivePreview::receive(const QByteArray& payload, SessionLink* link, bool active) {
    m_requestInFlight = false;
    m_requestedAt.reset();
    if (!m_visible) return;
    // Every answer is newer than the decode still running: its picture must never be shown after it.
    ++m_decodeGeneration;
    m_waitingPayload.reset();
    if (payload.isEmpty()) {
        setWaiting(true);
        setFrame(QImage());
        return;
    }
    // Asking before decoding lets the next frame travel while this one is unpacked.
    if (link && active) requestFrame(link);
    if (m_decoding) {
        m_waitingPayload = payload;
        return;
    }
    startDecode(payload);
}

void LivePreview::startDecode(QByteArray payload) {
    m_decoding = true;
    const std::uint64_t generation = m_decodeGeneration;
    // The watcher is a child, so a decode that outlives the model finds no one to report to.
    auto* watcher = new QFutureWatcher<PreviewCodec::Unpacked>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        const PreviewCodec::Unpacked result = watcher->result();
        watcher->deleteLater();
        decodeFinished(result, generation);
    });
    watcher->setFuture(QtConcurrent::run(
        &decodeThread(), [unpacker = m_unpacker, payload = std::move(payload)] { return unpacker(payload); }));
}

void LivePreview::decodeFinished(const PreviewCodec::Unpacked& result, std::uint64_t generation) {
    m_decoding = false;
    // A newer answer, hiding or a reset since the decode began makes its picture stale.
    if (m_visible && m_decodeGeneration == generation) applyDecodedFrame(result.frame, result.time);
    // Suppose A is decoding as generation 1 when B and then C arrive: C replaces B and the counter
    // reaches 3. A ends with 1 and is dropped, then C starts and takes 3 as its own.
    if (std::optional<QByteArray> next = std::exchange(m_waitingPayload, std::nullopt)) startDecode(std::move(*next));
}

void LivePreview::applyDecodedFrame(const QImage& frame, std::optional<double> time) {
    if (frame.isNull()) qCWarning(logPreview) << "PreviewCodec.unpack returned nil frame";
    setFrame(frame);
    setFrameTime(time);
    setWaiting(frame.isNull());
}

void LivePreview::reset() {
    setVisible(false);
    m_requestedAt.reset();
    m_requestInFlight = false;
    ++m_decodeGeneration;
    m_waitingPayload.reset();
    setWaiting(false);
    setHasDirectStream(false);
    setSize(std::nullopt);
    m_sampleSink.flush();
}

void LivePreview::markDirectStreamActive(QSize size) {
    if (!m_visible) {
        m_visible = true;
        emit visibleChanged();
    }
    setWaiting(false);
    // Must come before setSize(), because clearing the frame also clears the size.
    if (!m_frame.isNull()) setFrame(QImage());
    setHasDirectStream(true);
    setSize(size);
}

void LivePreview::setFrame(const QImage& frame) {
    // Pictures compare by identity of their data; a new decode is always a change.
    const bool changed = frame.isNull() != m_frame.isNull() || frame.cacheKey() != m_frame.cacheKey();
    m_frame = frame;
    if (changed) emit frameChanged();
    setSize(frame.isNull() ? std::nullopt : std::optional<QSize>(frame.size()));
}

void LivePreview::setFrameTime(std::optional<double> time) {
    if (m_frameTime == time) return;
    m_frameTime = time;
    emit frameTimeChanged();
}

void LivePreview::setSize(std::optional<QSize> size) {
    if (m_size == size) return;
    m_size = size;
    emit sizeChanged();
}

void LivePreview::setHasDirectStream(bool value) {
    if (m_hasDirectStream == value) return;
    m_hasDirectStream = value;
    emit hasDirectStreamChanged();
}

void LivePreview::setWaiting(bool value) {
    if (m_waiting == value) return;
    m_waiting = value;
    emit waitingChanged();
}

}  // namespace glimmet
