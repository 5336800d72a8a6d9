/*
 * Plays one end of the companion protocol over a TLS socket keyed by a shared secret, with replies
 * the test sets up beforehand. Incoming bytes gather in a buffer; readFrames() cuts whole frames
 * from it, records each, lets answer() reply and then signals the test. A movie goes out in parts,
 * driven either by the socket draining or by the other side asking for the next part. Everything
 * hangs on the socket, which exists only after a connect call; before that, sends and closes do
 * nothing on the wire.
 */
#include "companion/CompanionPeer.h"

#include "KeptSample.h"

#include <QBuffer>
#include <QSslCipher>
#include <QSslConfiguration>
#include <QSslPreSharedKeyAuthenticator>
#include <QSslSocket>
#include <QtEndian>
#include <QCryptographicHash>

#include <cstring>

namespace glimmet::testing {

namespace {
// A frame is one byte of kind, four bytes of big-endian payload length, then the payload. The
// length leaves out the header: 3 bytes of payload give 00 00 00 03 and a frame of 8 bytes.
QByteArray frameOf(Message kind, const QByteArray& payload) {
    QByteArray frame(5, '\0');
    frame[0] = static_cast<char>(kind);
    qToBigEndian(static_cast<quint32>(payload.size()), frame.data() + 1);
    return frame + payload;
}
}  // namespace

CompanionPeer::CompanionPeer(QObject* parent) : QObject(parent) {}

CompanionPeer::~CompanionPeer() {
    // Closes while the members its signal handlers touch still exist; the socket is a child object
    // and is deleted with the peer.
    if (m_socket) m_socket->abort();
}

void CompanionPeer::connectTo(const QHostAddress& host, quint16 port, const QString& code, const QByteArray& identity) {
    // The key is the 32-byte SHA-256 of the code's UTF-8 text, so both ends must hash exactly the
    // same characters.
    connectWithKey(host, port, QCryptographicHash::hash(code.toUtf8(), QCryptographicHash::Sha256), identity);
}

void CompanionPeer::connectWithKey(const QHostAddress& host, quint16 port, const QByteArray& key,
                                   const QByteArray& identity) {
    // Kept as members because the socket asks for them later, during the handshake.
    m_key = key;
    m_identity = identity;
    m_socket = new QSslSocket(this);
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // The one suite offered belongs to TLS 1.2, so the protocol is pinned to match. It uses no
    // certificates, which leaves nothing for peer verification to check: the handshake works only
    // if both ends hold the same key.
    configuration.setProtocol(QSsl::TlsV1_2);
    configuration.setCiphers({QSslCipher(QStringLiteral("PSK-AES128-GCM-SHA256"), QSsl::TlsV1_2)});
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_socket->setSslConfiguration(configuration);
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(m_socket, &QSslSocket::preSharedKeyAuthenticationRequired, this,
            [this](QSslPreSharedKeyAuthenticator* authenticator) {
                authenticator->setIdentity(m_identity);
                authenticator->setPreSharedKey(m_key);
            });
    connect(m_socket, &QSslSocket::encrypted, this, [this] {
        if (sendReadyOnConnect) send(Message::ready);
        emit ready();
        // Picks up frames that were decrypted along with the end of the handshake, without waiting
        // for another readyRead.
        readFrames();
    });
    connect(m_socket, &QSslSocket::readyRead, this, &CompanionPeer::readFrames);
    connect(m_socket, &QSslSocket::bytesWritten, this, [this] {
        if (m_sendingMovie && !waitForNextPart) sendNextMoviePart();
    });
    connect(m_socket, &QAbstractSocket::errorOccurred, this, [this] {
        // Keeps the first error, so a later one that merely follows from it doesn't hide the
        // cause.
        if (m_failure.isEmpty()) m_failure = m_socket->errorString();
    });
    connect(m_socket, &QAbstractSocket::disconnected, this, [this] {
        m_disconnected = true;
        emit ended();
    });
    m_socket->connectToHostEncrypted(host.toString(), port);
}

void CompanionPeer::send(Message kind, const QByteArray& payload) { sendRaw(frameOf(kind, payload)); }

void CompanionPeer::sendRaw(const QByteArray& bytes) {
    // Kept even when there is no socket to write to.
    keepSample(QStringLiteral("frame"), bytes);
    if (m_socket) m_socket->write(bytes);
}

void CompanionPeer::finish() {
    if (m_socket) m_socket->disconnectFromHost();
}

void CompanionPeer::abort() {
    if (m_socket) m_socket->abort();
}

bool CompanionPeer::encrypted() const { return m_socket && m_socket->isEncrypted(); }

qint64 CompanionPeer::bytesToWrite() const {
    // Adds plain bytes not yet encrypted to encrypted bytes not yet sent; either count alone would
    // miss part of the queue.
    return m_socket ? m_socket->bytesToWrite() + m_socket->encryptedBytesToWrite() : 0;
}

QList<Message> CompanionPeer::receivedKinds() const {
    QList<Message> kinds;
    for (const Received& message : m_received) kinds.append(message.kind);
    return kinds;
}

int CompanionPeer::count(Message kind) const {
    int n = 0;
    for (const Received& message : m_received) n += message.kind == kind ? 1 : 0;
    return n;
}

void CompanionPeer::readFrames() {
    if (!m_socket) return;
    m_buffer.append(m_socket->readAll());
    while (m_buffer.size() >= 5) {
        const quint32 length = qFromBigEndian<quint32>(m_buffer.constData() + 1);
        // An incomplete frame stays in the buffer for the next read. The sum is made in 64 bits
        // because in 32 a length of 0xFFFFFFFF plus 5 would wrap to 4 and pass as complete.
        if (static_cast<quint64>(m_buffer.size()) < 5 + static_cast<quint64>(length)) break;
        const auto kind = static_cast<Message>(static_cast<quint8>(m_buffer[0]));
        const QByteArray payload = m_buffer.mid(5, length);
        keepSample(QStringLiteral("frame"), m_buffer.left(5 + length));
        // Removed before the reply and the signal, so a slot that runs the event loop and gets
        // back in here doesn't meet the same frame twice.
        m_buffer.remove(0, 5 + length);
        m_received.append({kind, payload});
        answer(kind, payload);
        emit messageReceived(kind, payload);
    }
}

void CompanionPeer::answer(Message kind, const QByteArray& payload) {
    switch (kind) {
        case Message::screenshot:
            if (screenshotData.isEmpty()) {
                send(Message::failed);
            } else {
                send(Message::image, screenshotData);
            }
            break;
        case Message::requestPreview:
            if (!answerPreviews) break;
            if (previewJpeg.isEmpty()) {
                send(Message::previewUnavailable);
            } else {
                send(Message::previewFrame, previewPayload(previewTime, previewJpeg));
                // Moves on only when a frame is sent, so unanswered or unavailable previews leave
                // no gap in the times.
                previewTime += previewStep;
            }
            break;
        case Message::record: send(Message::recording); break;
        case Message::stop:
            send(Message::finishing);
            // Each stop sends the movie from its beginning. The sending flag must be set before
            // the call below, whose loop does nothing without it.
            m_movieOffset = 0;
            m_movieDone = false;
            m_sendingMovie = true;
            sendNextMoviePart();
            break;
        case Message::nextPart:
            if (m_sendingMovie && waitForNextPart) sendNextMoviePart();
            break;
        case Message::remember: m_remembered = payload; break;
        default: break;
    }
}

// Sends 10 bytes in parts of 4 as 4, 4 and 2, then movieEnd; an empty movie gives movieEnd alone.
// When waiting for requests, each call sends one part, so movieEnd takes one more request after
// the last part.
void CompanionPeer::sendNextMoviePart() {
    // Without acknowledgements, keep about one part queued rather than the whole movie.
    while (m_sendingMovie) {
        if (m_movieOffset >= movie.size()) {
            m_sendingMovie = false;
            m_movieDone = true;
            send(Message::movieEnd);
            return;
        }
        const QByteArray part = movie.mid(m_movieOffset, moviePartSize);
        m_movieOffset += part.size();
        send(Message::moviePart, part);
        if (waitForNextPart || bytesToWrite() >= moviePartSize) return;
    }
}

QByteArray CompanionPeer::previewPayload(double time, const QByteArray& jpeg) {
    quint64 bits = 0;
    // Copies the double's bits unchanged so they can be put in big-endian order: a time of 1.0
    // becomes 3F F0 followed by six zero bytes.
    std::memcpy(&bits, &time, sizeof bits);
    QByteArray payload(8, '\0');
    qToBigEndian(bits, payload.data());
    return payload + jpeg;
}

QByteArray CompanionPeer::jpegOf(const QImage& image, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return bytes;
}

QByteArray CompanionPeer::pngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace glimmet::testing
