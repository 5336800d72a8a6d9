#pragma once

#include "devices/session/SessionConnection.h"
#include "devices/session/SessionParameters.h"
#include "platform/Result.h"

#include <QHostAddress>
#include <QObject>

#include <functional>
#include <memory>

namespace glimmet {

// Listens for companion connections on the main thread and hands each accepted socket, unstarted, to
// its owner, who either wraps it in a SessionLink or drops it. The TLS handshake happens in the link.
class SessionListener : public QObject {
    Q_OBJECT
public:
    explicit SessionListener(SessionParameters parameters, QObject* parent = nullptr);
    ~SessionListener() override;

    // Starts listening; the port in use (a free one when 0 is given) or why it could not.
    Result<quint16> listen(const QHostAddress& address = QHostAddress::Any, quint16 port = 0);

    // Called on the main thread for each accepted connection.
    void setOnConnection(std::function<void(SessionConnection)> handler);
    // Called on the main thread when the listening socket fails after it started.
    void setOnFailed(std::function<void(const QString& error)> handler);

    quint16 port() const;
    bool listening() const;
    const SessionParameters& parameters() const { return m_parameters; }

    // Stops listening; connections already handed out are not touched.
    void cancel();

private:
    class Server;

    SessionParameters m_parameters;
    std::unique_ptr<Server> m_server;
    std::function<void(SessionConnection)> m_onConnection;
    std::function<void(const QString&)> m_onFailed;
};

}  // namespace glimmet
