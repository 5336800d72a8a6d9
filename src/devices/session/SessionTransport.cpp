#include "devices/session/SessionTransport.h"

#include "devices/session/SessionLink.h"
#include "platform/PreciseTimer.h"

#include <QSslPreSharedKeyAuthenticator>
#include <QScopedValueRollback>
#include <QSslSocket>
#include <QThread>

#include <algorithm>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace glimmet {

namespace {
// Bounds what the socket buffers ahead of the frame being read.
constexpr qint64 socketReadBuffer = 256 * 1024;
// A payload buffer grows with what arrives, so a header alone cannot make us allocate its whole length.
constexpr qint64 payloadReserveStep = 1024 * 1024;
// A streamed payload goes on in pieces of at least this much (the last may be smaller), so its
// consumer is called once per useful write rather than once per TLS record.
constexpr qint64 streamPieceBytes = 256 * 1024;
// Buffers of pieces a stream still holds, looked at again for the next piece.
constexpr size_t maxLentPieces = 4;
// How long a graceful close may take before the socket is dropped.
constexpr int closeGraceMs = 2000;
}  // namespace

bool SessionTransportCore::isClosed() {
    std::lock_guard guard(lock);
    return closed;
}

void SessionTransportCore::post(std::function<void(SessionTransport&)> work) {
    std::lock_guard guard(lock);
    if (!transport) return;
    SessionTransport* target = transport;
    QMetaObject::invokeMethod(
        target, [target, work = std::move(work)] { work(*target); }, Qt::QueuedConnection);
}

void SessionTransportCore::send(Message kind, const QByteArray& payload) {
    if (static_cast<quint64>(payload.size()) > sessionframe::maxPayload) return;
    std::unique_lock guard(lock);
    if (!transport) return;
    // On the network thread (an acknowledgement from a payload's stream) the frame goes out now, with
    // no turn of the event loop; behind frames still queued it waits its turn.
    if (thread == QThread::currentThread() && queuedSends == 0) {
        SessionTransport* target = transport;
        guard.unlock();
        target->sendFrame(sessionframe::encode(kind, payload));
        return;
    }
    ++queuedSends;
    guard.unlock();
    post([kind, payload](SessionTransport& transport) {
        {
            std::lock_guard done(transport.core().lock);
            --transport.core().queuedSends;
        }
        transport.sendFrame(sessionframe::encode(kind, payload));
    });
}

void SessionTransportCore::close(const QString& reason, bool notify) {
    post([reason, notify](SessionTransport& transport) { transport.close(reason, notify); });
}

SessionTransport::SessionTransport(std::shared_ptr<SessionTransportCore> core, qintptr descriptor,
                                   SessionParameters parameters)
    : m_core(std::move(core)), m_descriptor(descriptor), m_parameters(std::move(parameters)) {
    std::lock_guard guard(m_core->lock);
    m_core->transport = this;
}

SessionTransport::~SessionTransport() {
    {
        std::lock_guard guard(m_core->lock);
        m_core->transport = nullptr;
        m_core->closed = true;
    }
    if (m_socket) {
        m_socket->abort();
    } else if (m_descriptor >= 0) {
        ::close(static_cast<int>(m_descriptor));
    }
}

void SessionTransport::begin() {
    if (m_core->isClosed() || m_descriptor < 0) return;
    m_socket = new QSslSocket(this);
    m_socket->setReadBufferSize(socketReadBuffer);
    m_socket->setSslConfiguration(m_parameters.tlsConfiguration());
    connect(m_socket, &QSslSocket::preSharedKeyAuthenticationRequired, this, &SessionTransport::supplyKey,
            Qt::DirectConnection);
    connect(m_socket, &QSslSocket::encrypted, this, &SessionTransport::handleEncrypted);
    connect(m_socket, &QSslSocket::readyRead, this, &SessionTransport::readFrames);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &SessionTransport::handleError);
    connect(m_socket, &QSslSocket::sslErrors, this, [this] { failBeforeReady(); });
    connect(m_socket, &QAbstractSocket::disconnected, this, &SessionTransport::handleDisconnected);

    const qintptr descriptor = std::exchange(m_descriptor, -1);
    if (!m_socket->setSocketDescriptor(descriptor)) {
        ::close(static_cast<int>(descriptor));
        failBeforeReady();
        return;
    }
    applySocketOptions();

    m_handshakeDeadline = makePreciseTimer(this);
    connect(m_handshakeDeadline, &QTimer::timeout, this, [this] { failBeforeReady(); });
    m_handshakeDeadline->start(m_parameters.handshakeTimeoutMs);
    m_socket->startServerEncryption();
}

void SessionTransport::applySocketOptions() {
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, m_parameters.noDelay ? 1 : 0);
    if (!m_parameters.keepAlive) return;
    m_socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    const int fd = static_cast<int>(m_socket->socketDescriptor());
    auto set = [fd](int option, int value) {
        if (value > 0) ::setsockopt(fd, IPPROTO_TCP, option, &value, sizeof value);
    };
    set(TCP_KEEPIDLE, m_parameters.keepAliveIdleSeconds);
    set(TCP_KEEPINTVL, m_parameters.keepAliveIntervalSeconds);
    set(TCP_KEEPCNT, m_parameters.keepAliveCount);
}

void SessionTransport::supplyKey(QSslPreSharedKeyAuthenticator* authenticator) {
    // Without a key for an unknown identity the handshake fails.
    if (authenticator->identity() != m_parameters.identity) return;
    authenticator->setPreSharedKey(m_parameters.preSharedKey);
}

void SessionTransport::handleEncrypted() {
    if (m_core->isClosed()) return;
    m_handshakeDeadline->stop();
    m_ready = true;
    if (onReady) onReady();
    m_reading = Reading::header;
    m_headerFill = 0;
    readFrames();
}

void SessionTransport::failBeforeReady() {
    if (m_ready) return;
    close(SessionLink::reasonCouldNotConnect(), true);
}

void SessionTransport::handleError() {
    if (m_core->isClosed()) return;
    if (!m_ready) {
        failBeforeReady();
        return;
    }
    if (m_socket->error() == QAbstractSocket::RemoteHostClosedError) {
        handleDisconnected();
        return;
    }
    // A failure with our own bytes still queued is a send that did not complete.
    if (m_socket->bytesToWrite() > 0 || m_socket->encryptedBytesToWrite() > 0) {
        close(SessionLink::reasonTransferInterrupted(), true);
    } else {
        close(SessionLink::reasonConnectionLost(), true);
    }
}

void SessionTransport::handleDisconnected() {
    if (m_core->isClosed()) return;
    if (!m_ready) {
        failBeforeReady();
        return;
    }
    // Frames that arrived before the end are still read; the receive that finds the end fails.
    m_peerEnded = true;
    if (m_reading != Reading::waitingForOwner) readFrames();
}

void SessionTransport::sendFrame(const QByteArray& frame) {
    if (m_core->isClosed() || !m_socket) return;
    if (m_socket->write(frame) != frame.size()) {
        close(SessionLink::reasonTransferInterrupted(), true);
        return;
    }
    // Encrypted and handed to the kernel now rather than on a later turn of the event loop: the
    // companion sends nothing until it has our answer.
    m_socket->flush();
}

void SessionTransport::readFrames() {
    if (m_readingFrames) return;
    QScopedValueRollback reading(m_readingFrames, true);
    while (!m_core->isClosed()) {
        if (m_reading == Reading::header) {
            const qint64 got = m_socket->read(m_header + m_headerFill, sessionframe::headerSize - m_headerFill);
            if (got > 0) m_headerFill += static_cast<int>(got);
            if (m_headerFill < sessionframe::headerSize) break;
            m_headerFill = 0;
            const std::optional<sessionframe::Header> header = sessionframe::parseHeader(m_header);
            if (!header) {
                close(SessionLink::reasonInvalidTransfer(), true);
                return;
            }
            m_kind = header->kind;
            m_length = header->length;
            if (m_length == 0) {
                deliver(m_kind, QByteArray());
                continue;
            }
            SessionLink::PayloadRouter router;
            {
                std::lock_guard guard(m_core->lock);
                router = m_core->router;
            }
            if (router) m_stream = router(m_kind, m_length);
            if (m_stream) {
                m_streamLeft = m_length;
                m_reading = Reading::streaming;
                continue;
            }
            m_payload = QByteArray();
            m_payload.reserve(std::min(m_length, payloadReserveStep));
            m_reading = Reading::payload;
        } else if (m_reading == Reading::payload) {
            const qint64 wanted = std::min(m_length - m_payload.size(), m_socket->bytesAvailable());
            if (wanted > 0) {
                if (m_payload.capacity() < m_payload.size() + wanted)
                    m_payload.reserve(std::min(m_length, m_payload.size() + std::max(wanted, payloadReserveStep)));
                const qsizetype start = m_payload.size();
                m_payload.resize(start + wanted);
                const qint64 got = m_socket->read(m_payload.data() + start, wanted);
                m_payload.resize(start + std::max<qint64>(got, 0));
            }
            if (m_payload.size() < m_length) break;
            m_reading = Reading::header;
            deliver(m_kind, std::exchange(m_payload, QByteArray()));
        } else if (m_reading == Reading::streaming) {
            if (!streamPiece()) break;
        } else {
            return;
        }
    }
    if (m_peerEnded && !m_core->isClosed() && m_reading != Reading::waitingForOwner &&
        m_reading != Reading::notStarted && m_socket->bytesAvailable() == 0)
        close(SessionLink::reasonConnectionLost(), true);
}

bool SessionTransport::streamPiece() {
    const qsizetype start = m_piece.size();
    const qint64 wanted = std::min(start + m_streamLeft, streamPieceBytes) - start;
    const qint64 available = m_socket->bytesAvailable();
    // The piece is read in one go once it has all come rather than a TLS read's worth at every readyRead;
    // what has come is taken anyway once the event loop has had its turn, so the socket never waits on us.
    if (available < wanted && !m_peerEnded && !m_takeWhatCame) {
        if (!m_lookAgainPosted) {
            m_lookAgainPosted = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_lookAgainPosted = false;
                    if (m_reading != Reading::streaming) return;
                    QScopedValueRollback take(m_takeWhatCame, true);
                    readFrames();
                },
                Qt::QueuedConnection);
        }
        return false;
    }
    const qint64 now = std::min(wanted, available);
    if (now > 0) {
        if (m_piece.capacity() < start + now) m_piece.reserve(std::max(start + now, streamPieceBytes));
        m_piece.resize(start + now);
        const qint64 got = std::max<qint64>(m_socket->read(m_piece.data() + start, now), 0);
        m_piece.resize(start + got);
        m_streamLeft -= got;
    }
    const bool last = m_streamLeft == 0;
    if (!last && m_piece.size() < streamPieceBytes) return false;
    const SessionLink::PayloadStream stream = last ? std::exchange(m_stream, {}) : m_stream;
    if (last) m_reading = Reading::header;
    stream(m_piece, last);
    nextPieceBuffer();
    return true;
}

void SessionTransport::nextPieceBuffer() {
    // A stream may keep a piece while it stores it on a thread of its own; its buffer comes back into use
    // once the stream lets go, so pieces are not read into fresh memory each time.
    if (!m_piece.isDetached()) {
        m_lentPieces.push_back(std::exchange(m_piece, QByteArray()));
        if (m_lentPieces.size() > maxLentPieces) m_lentPieces.pop_front();
        const auto returned = std::find_if(m_lentPieces.begin(), m_lentPieces.end(),
                                           [](const QByteArray& piece) { return piece.isDetached(); });
        if (returned != m_lentPieces.end()) {
            m_piece = std::move(*returned);
            m_lentPieces.erase(returned);
        }
    }
    m_piece.truncate(0);
}

void SessionTransport::deliver(Message kind, QByteArray payload) {
    if (!onMainMessage) return;
    // One frame at a time: the next one is read once the owner has taken this one.
    m_reading = Reading::waitingForOwner;
    onMainMessage(kind, std::move(payload));
}

void SessionTransport::resumeReading() {
    if (m_reading != Reading::waitingForOwner) return;
    m_reading = Reading::header;
    readFrames();
}

void SessionTransport::close(const QString& reason, bool notify) {
    bool wasClosed = false;
    {
        std::lock_guard guard(m_core->lock);
        wasClosed = m_core->closed;
        m_core->closed = true;
    }
    if (wasClosed) return;
    if (m_handshakeDeadline) m_handshakeDeadline->stop();
    // Not from inside the socket's own signal: the TLS backend may still be working on it.
    QMetaObject::invokeMethod(this, &SessionTransport::shutDownSocket, Qt::QueuedConnection);
    if (notify && onClose) onClose(reason);
}

}  // namespace glimmet

namespace glimmet {

void SessionTransport::shutDownSocket() {
    if (!m_socket) return;
    if (!m_socket->isEncrypted()) {
        m_socket->abort();
        return;
    }
    m_socket->disconnectFromHost();
    if (m_socket->state() == QAbstractSocket::UnconnectedState) return;
    QPointer<QSslSocket> socket = m_socket;
    runPreciselyAfter(std::chrono::milliseconds(closeGraceMs), this, [socket] {
        if (socket) socket->abort();
    });
}

}  // namespace glimmet
