#pragma once

// Private to the session library: the network side of one SessionLink.

#include "devices/session/Message.h"
#include "devices/session/SessionFrame.h"
#include "devices/session/SessionLink.h"
#include "devices/session/SessionParameters.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class QSslPreSharedKeyAuthenticator;
class QThread;
class QSslSocket;

namespace glimmet {

class SessionTransport;

// State shared by the link, the senders and the network thread.
struct SessionTransportCore {
    std::mutex lock;
    bool closed = false;
    SessionLink::PayloadRouter router;
    // Cleared by the transport's destructor, so posting work after that does nothing.
    SessionTransport* transport = nullptr;
    // The network thread, where a send goes out at once unless sends queued earlier still wait there.
    QThread* thread = nullptr;
    int queuedSends = 0;

    bool isClosed();
    // Queues work on the network thread; dropped once the transport is gone.
    void post(std::function<void(SessionTransport&)> work);
    void send(Message kind, const QByteArray& payload);
    void close(const QString& reason, bool notify);
};

// Lives on the link's network thread; every member runs there.
class SessionTransport : public QObject {
    Q_OBJECT
public:
    SessionTransport(std::shared_ptr<SessionTransportCore> core, qintptr descriptor, SessionParameters parameters);
    ~SessionTransport() override;

    // Set once before begin(); run on the network thread.
    std::function<void()> onReady;
    std::function<void(Message, QByteArray)> onMainMessage;
    std::function<void(const QString&)> onClose;

    SessionTransportCore& core() { return *m_core; }
    void begin();
    void sendFrame(const QByteArray& frame);
    void close(const QString& reason, bool notify);
    // The owner has taken the last message handed to the main thread; the next frame may be read.
    void resumeReading();

private:
    void applySocketOptions();
    void supplyKey(QSslPreSharedKeyAuthenticator* authenticator);
    void handleEncrypted();
    void handleError();
    void handleDisconnected();
    void readFrames();
    // The stream's next piece, once enough has come or the payload is complete; false when waiting.
    bool streamPiece();
    void nextPieceBuffer();
    void deliver(Message kind, QByteArray payload);
    void failBeforeReady();
    void shutDownSocket();

    // Streaming: the payload goes to m_stream as it arrives.
    enum class Reading { notStarted, header, payload, streaming, waitingForOwner };

    std::shared_ptr<SessionTransportCore> m_core;
    qintptr m_descriptor;
    SessionParameters m_parameters;
    QSslSocket* m_socket = nullptr;
    QTimer* m_handshakeDeadline = nullptr;
    bool m_ready = false;
    bool m_peerEnded = false;
    Reading m_reading = Reading::notStarted;
    char m_header[sessionframe::headerSize] = {};
    int m_headerFill = 0;
    Message m_kind = Message::ready;
    qint64 m_length = 0;
    QByteArray m_payload;
    SessionLink::PayloadStream m_stream;
    qint64 m_streamLeft = 0;
    QByteArray m_piece;
    std::deque<QByteArray> m_lentPieces;
    // Set while frames are read: a send from a message's handler flushes the socket, which may signal
    // readyRead from inside that handler.
    bool m_readingFrames = false;
    // A look at a streamed payload's bytes is due on the next turn of the event loop, which takes them
    // however few have come.
    bool m_lookAgainPosted = false;
    bool m_takeWhatCame = false;
};

}  // namespace glimmet
