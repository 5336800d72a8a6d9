#pragma once

#include "platform/Result.h"

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <cstdint>
#include <functional>

namespace glimmet {

class BonjourAdvertiser;

// A TCP listener on any port, advertised through Bonjour under one name. It is ready once it listens
// and the advertisement holds; it fails when the advertisement fails or the socket stops accepting.
// Accepted connections get TCP keep-alive and are handed on as bare socket descriptors.
class SessionListener : public QObject {
    Q_OBJECT

public:
    enum class State { setup, ready, failed, cancelled };
    Q_ENUM(State)

    static inline const QString kServiceType = QStringLiteral("_glimmet._tcp");
    static inline const QString kErrorDomain = QStringLiteral("Glimmet.Listener");

    explicit SessionListener(QObject* parent = nullptr);
    ~SessionListener() override;

    // Opens the socket on any free port.
    Result<void> listen(const QHostAddress& address);
    // Advertises the listening socket under the name.
    void start(const QString& serviceName);
    // Stops advertising and accepting; connections not yet handed on are closed.
    void cancel();

    State state() const { return m_state; }
    // The listening port, or 0 before listen() or after cancel().
    std::uint16_t port() const;

    // Takes one accepted connection; returns false to refuse it (the listener closes it then).
    std::function<bool(qintptr descriptor)> onConnection;

signals:
    void stateChanged(glimmet::SessionListener::State state);

private:
    class Server;

    void setState(State state);
    void accepted(qintptr descriptor);

    Server* m_server;
    BonjourAdvertiser* m_advertiser;
    State m_state = State::setup;
};

// Keep-alive on an accepted session socket: a vanished phone is noticed within about 17 seconds.
void enableSessionKeepAlive(qintptr descriptor);

}  // namespace glimmet
