#pragma once

#include "devices/session/Message.h"
#include "devices/session/SessionConnection.h"
#include "devices/session/SessionParameters.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QThread;

namespace glimmet {

class SessionTransport;
struct SessionTransportCore;

// Sends on a link from any thread, also from the background handler, and outlives the link safely:
// once the link is gone, sending does nothing.
class SessionSender {
public:
    SessionSender() = default;
    void send(Message kind, const QByteArray& payload = {}) const;

private:
    friend class SessionLink;
    explicit SessionSender(std::weak_ptr<SessionTransportCore> core) : m_core(std::move(core)) {}
    std::weak_ptr<SessionTransportCore> m_core;
};

// The main-thread face of one companion connection. All network work (handshake, framing, reading one
// frame at a time) runs on a thread of the link's own; the owner's callbacks run on the main thread in
// arrival order and only until the link is closed. onClose runs at most once. The owner may drop the
// link from inside any of its callbacks.
class SessionLink : public QObject {
    Q_OBJECT
public:
    // Takes one message's payload on the link's network thread, piece by piece as it arrives and in
    // order; `last` marks its final piece. It must never wait for the main thread, which may be
    // stopping the link.
    using PayloadStream = std::function<void(const QByteArray& piece, bool last)>;
    // Asked on the network thread at the header of every message with a payload: a stream takes that
    // payload as it arrives; none leaves the message to be read whole and handed to the main thread.
    using PayloadRouter = std::function<PayloadStream(Message kind, qint64 length)>;

    explicit SessionLink(SessionConnection connection, QObject* parent = nullptr);
    // Closes the connection (without onClose) if the owner has not, and stops the network thread.
    ~SessionLink() override;

    // The parameters of a listener and its connections for this pairing code. Contains the key.
    static SessionParameters parameters(const QString& code);

    void setOnReady(std::function<void()> handler);
    void setOnMessage(std::function<void(Message kind, const QByteArray& payload)> handler);
    void setOnClose(std::function<void(const QString& reason)> handler);
    // May be set or replaced at any time, from any thread; a message already streaming keeps its stream.
    void setPayloadRouter(PayloadRouter router);

    // Starts the handshake. Called once.
    void start();
    // Any thread. Never reports a failure: a payload above 64 MiB or a closed link drops the message.
    void send(Message kind, const QByteArray& payload = {});
    SessionSender sender() const;
    // Main thread. Closes the connection and runs onClose at once with this reason, unless closed already.
    void close(const QString& reason);
    bool closed() const { return m_closed; }

    static QString reasonCouldNotConnect();      // "Couldn’t connect. Check the pairing code and Wi-Fi."
    static QString reasonDisconnected();         // "Disconnected."
    static QString reasonConnectionLost();       // "Connection lost."
    static QString reasonInvalidTransfer();      // "Invalid transfer."
    static QString reasonTransferInterrupted();  // "Transfer interrupted."

private:
    std::shared_ptr<SessionTransportCore> m_core;
    SessionConnection m_connection;
    QThread* m_thread = nullptr;
    SessionTransport* m_transport = nullptr;
    std::function<void()> m_onReady = [] {};
    std::function<void(Message, const QByteArray&)> m_onMessage = [](Message, const QByteArray&) {};
    std::function<void(const QString&)> m_onClose = [](const QString&) {};
    bool m_started = false;
    bool m_closed = false;
};

}  // namespace glimmet
