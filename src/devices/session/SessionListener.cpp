/*
 * Turns accepted TCP connections into SessionConnection objects carrying this listener's
 * parameters and passes them to the owner's handler. The nested server overrides Qt's accept step,
 * so no QTcpSocket is created on this thread. Set the handlers before listening, as a connection
 * or an error that finds none is dropped.
 */
#include "devices/session/SessionListener.h"

#include <QTcpServer>

namespace glimmet {

// Takes the bare descriptor, so the socket can be built on the link's own thread.
class SessionListener::Server : public QTcpServer {
public:
    explicit Server(SessionListener* owner) : m_owner(owner) {}

protected:
    void incomingConnection(qintptr descriptor) override {
        SessionConnection connection(descriptor, m_owner->m_parameters);
        // With no handler, connection goes out of scope here and its destructor closes the socket.
        if (m_owner->m_onConnection) m_owner->m_onConnection(std::move(connection));
    }

private:
    SessionListener* m_owner;
};

SessionListener::SessionListener(SessionParameters parameters, QObject* parent)
    : QObject(parent), m_parameters(std::move(parameters)), m_server(std::make_unique<Server>(this)) {
    connect(m_server.get(), &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
        const QString error = m_server->errorString();
        if (m_onFailed) m_onFailed(error);
    });
}

// Defined here, where Server is a complete type, as unique_ptr needs in order to delete it.
SessionListener::~SessionListener() = default;

Result<quint16> SessionListener::listen(const QHostAddress& address, quint16 port) {
    if (!m_server->listen(address, port))
        return Failure{QStringLiteral("Glimmet.Session"), static_cast<int>(m_server->serverError()),
                       m_server->errorString()};
    return m_server->serverPort();
}

void SessionListener::setOnConnection(std::function<void(SessionConnection)> handler) {
    m_onConnection = std::move(handler);
}

void SessionListener::setOnFailed(std::function<void(const QString&)> handler) { m_onFailed = std::move(handler); }

// Gives 0 while the server is not listening.
quint16 SessionListener::port() const { return m_server->serverPort(); }

bool SessionListener::listening() const { return m_server->isListening(); }

void SessionListener::cancel() { m_server->close(); }

}  // namespace glimmet
