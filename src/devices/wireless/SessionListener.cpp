/*
 * Accepts TCP connections on a system-chosen port and advertises that port over Bonjour. Call
 * listen() first, then start(); the state turns ready once the advertiser reports its
 * registration. An advertiser or accept error moves it to failed, and cancel() ends it from any
 * state. Accepted sockets travel as raw descriptors from the server to onConnection.
 */
#include "devices/wireless/SessionListener.h"

#include "devices/wireless/BonjourAdvertiser.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace glimmet {

class SessionListener::Server : public QTcpServer {
public:
    explicit Server(SessionListener* owner) : QTcpServer(owner), m_owner(owner) {}

protected:
    // Replaces the default handling, which would wrap the descriptor in a QTcpSocket and queue it
    // as pending.
    void incomingConnection(qintptr descriptor) override { m_owner->accepted(descriptor); }

private:
    SessionListener* m_owner;
};

SessionListener::SessionListener(QObject* parent)
    : QObject(parent), m_server(new Server(this)), m_advertiser(new BonjourAdvertiser(this)) {
    connect(m_advertiser, &BonjourAdvertiser::registered, this, [this] {
        // A registration that arrives after a failure or cancel() must not bring the listener back
        // to ready.
        if (m_state == State::setup && m_server->isListening()) setState(State::ready);
    });
    connect(m_advertiser, &BonjourAdvertiser::failed, this, [this] {
        if (m_state == State::setup || m_state == State::ready) {
            // Closed before the state is announced, so slots on stateChanged already see port() as
            // 0.
            m_server->close();
            setState(State::failed);
        }
    });
    connect(m_server, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError error) {
        // Running out of descriptors for a moment is no reason to give up the listener.
        if (error == QAbstractSocket::SocketResourceError) return;
        if (m_state == State::setup || m_state == State::ready) {
            m_advertiser->stop();
            m_server->close();
            setState(State::failed);
        }
    });
}

SessionListener::~SessionListener() = default;

Result<void> SessionListener::listen(const QHostAddress& address) {
    // Port 0 asks the system for any free port; start() reads the number it picked.
    if (!m_server->listen(address, 0)) {
        return Failure{kErrorDomain, static_cast<int>(m_server->serverError()), m_server->errorString()};
    }
    return {};
}

void SessionListener::start(const QString& serviceName) {
    if (m_state != State::setup || !m_server->isListening()) return;
    m_advertiser->start(serviceName, kServiceType, m_server->serverPort());
}

void SessionListener::cancel() {
    if (m_state == State::cancelled) return;
    m_advertiser->stop();
    m_server->close();
    setState(State::cancelled);
}

std::uint16_t SessionListener::port() const { return m_server->isListening() ? m_server->serverPort() : 0; }

void SessionListener::setState(State state) {
    if (m_state == state) return;
    m_state = state;
    emit stateChanged(state);
}

void SessionListener::accepted(qintptr descriptor) {
    if (m_state == State::setup || m_state == State::ready) {
        enableSessionKeepAlive(descriptor);
        // True means the callback has taken over the descriptor; otherwise it is still ours and is
        // closed below, or it would leak.
        if (onConnection && onConnection(descriptor)) return;
    }
    ::close(static_cast<int>(descriptor));
}

void enableSessionKeepAlive(qintptr descriptor) {
    const int fd = static_cast<int>(descriptor);
    // Probing starts after 8 idle seconds and gives up after 3 unanswered probes 3 seconds apart,
    // so a vanished peer is noticed after about 8 + 3 × 3 = 17 seconds.
    const int on = 1, idle = 8, interval = 3, count = 3;
    setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
}

}  // namespace glimmet
