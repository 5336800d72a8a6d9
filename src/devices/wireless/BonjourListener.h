#pragma once

#include "devices/session/SessionConnection.h"
#include "devices/session/SessionParameters.h"
#include "platform/Result.h"

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <functional>

namespace glimmet {

class BonjourAdvertiser;
class SessionListener;

// A session listener on any port, advertised through Bonjour under one name: ready once it listens and
// the advertisement holds, failed when the advertisement fails or the socket stops accepting.
class BonjourListener : public QObject {
    Q_OBJECT

public:
    enum class State { setup, ready, failed, cancelled };
    Q_ENUM(State)

    static inline const QString kServiceType = QStringLiteral("_glimmet._tcp");

    explicit BonjourListener(SessionParameters parameters, QObject* parent = nullptr);
    ~BonjourListener() override;

    // Opens the socket on a free port.
    Result<void> listen(const QHostAddress& address);
    // Advertises the listening socket under the name.
    void start(const QString& serviceName);
    // Stops advertising and accepting; connections that arrive after this are closed.
    void cancel();

    State state() const { return m_state; }
    // The listening port, or 0 when not listening.
    quint16 port() const;

    // Each connection accepted while the listener is neither failed nor cancelled; dropping it closes it.
    void setOnConnection(std::function<void(SessionConnection)> handler) { m_onConnection = std::move(handler); }

signals:
    void stateChanged(glimmet::BonjourListener::State state);

private:
    void setState(State state);
    void fail();

    SessionListener* m_listener;
    BonjourAdvertiser* m_advertiser;
    State m_state = State::setup;
    std::function<void(SessionConnection)> m_onConnection;
};

}  // namespace glimmet
