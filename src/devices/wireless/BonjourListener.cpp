/*
 * Joins a session listener with a Bonjour advertisement of its port, so that peers can find it by
 * name. The order is listen(), then start(), and the state turns ready once the daemon confirms
 * the name. A failure of either half shuts down both, and neither failed nor cancelled leads back
 * to setup, so a new attempt needs a new object.
 */
#include "devices/wireless/BonjourListener.h"

#include "devices/session/SessionListener.h"
#include "devices/wireless/BonjourAdvertiser.h"

namespace glimmet {

BonjourListener::BonjourListener(SessionParameters parameters, QObject* parent)
    : QObject(parent),
      m_listener(new SessionListener(std::move(parameters), this)),
      m_advertiser(new BonjourAdvertiser(this)) {
    connect(m_advertiser, &BonjourAdvertiser::registered, this, [this] {
        if (m_state == State::setup && m_listener->listening()) setState(State::ready);
    });
    connect(m_advertiser, &BonjourAdvertiser::failed, this, [this] { fail(); });
    m_listener->setOnFailed([this](const QString&) {
        // Reported from outside the server's own signal, so the owner may drop this listener at once.
        QMetaObject::invokeMethod(
            this, [this] { fail(); }, Qt::QueuedConnection);
    });
    m_listener->setOnConnection([this](SessionConnection connection) {
        // Connections are taken during setup too, since a peer may arrive before the daemon's
        // confirmation has been handled. After failure or cancellation they are dropped.
        if (m_state != State::setup && m_state != State::ready) return;
        if (m_onConnection) m_onConnection(std::move(connection));
    });
}

BonjourListener::~BonjourListener() = default;

Result<void> BonjourListener::listen(const QHostAddress& address) {
    // Port 0 lets the system choose a free port; start() reads the chosen number back for the
    // advertisement.
    const Result<quint16> port = m_listener->listen(address, 0);
    if (!port) return port.failure();
    return {};
}

void BonjourListener::start(const QString& serviceName) {
    // Without a successful listen() there is no port to advertise, so the call does nothing and
    // the state stays setup.
    if (m_state != State::setup || !m_listener->listening()) return;
    m_advertiser->start(serviceName, kServiceType, m_listener->port());
}

void BonjourListener::cancel() {
    if (m_state == State::cancelled) return;
    m_advertiser->stop();
    m_listener->cancel();
    setState(State::cancelled);
}

quint16 BonjourListener::port() const { return m_listener->listening() ? m_listener->port() : 0; }

void BonjourListener::setState(State state) {
    if (m_state == state) return;
    m_state = state;
    emit stateChanged(state);
}

void BonjourListener::fail() {
    // Both halves can report a failure, but only the first counts, and a late one can't overwrite
    // cancelled. Stopping the advertiser emits no signal, so this doesn't call itself again.
    if (m_state != State::setup && m_state != State::ready) return;
    m_advertiser->stop();
    m_listener->cancel();
    setState(State::failed);
}

}  // namespace glimmet
