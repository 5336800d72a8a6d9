/*
 * Ties a link used on the main thread to a transport that works on a thread of its own. The two
 * share a core, through which work is posted to the transport, while the transport's reports come
 * back as calls queued on the link. Set the handlers before start, since a message that finds none
 * goes to an empty default and is lost. Reading pauses at each message handed to the owner and
 * goes on after its callback returns.
 */
#include "devices/session/SessionLink.h"

#include "devices/session/SessionTransport.h"

#include <QCryptographicHash>
#include <QPointer>
#include <QThread>

namespace glimmet {

void SessionSender::send(Message kind, const QByteArray& payload) const {
    if (const std::shared_ptr<SessionTransportCore> core = m_core.lock()) core->send(kind, payload);
}

SessionLink::SessionLink(SessionConnection connection, QObject* parent)
    : QObject(parent), m_core(std::make_shared<SessionTransportCore>()), m_connection(std::move(connection)) {
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("dev.kestrow.glimmet.session-link"));
    const SessionParameters parameters = m_connection.parameters();
    // Taking the descriptor leaves m_connection empty, so from here on the transport alone closes
    // the socket.
    m_transport = new SessionTransport(m_core, m_connection.take(), parameters);
    m_transport->moveToThread(m_thread);
    {
        std::lock_guard guard(m_core->lock);
        m_core->thread = m_thread;
    }
    // The transport is deleted by the thread it lives on as that thread ends, since its socket
    // must not be destroyed from another.
    connect(m_thread, &QThread::finished, m_transport, &QObject::deleteLater);
    m_thread->start();
}

SessionLink::~SessionLink() {
    // The transport drops the socket when it is deleted at the end of its thread.
    m_core->close(QString(), false);
    m_thread->quit();
    // The transport's callbacks hold a bare pointer to this link, so the thread must be over
    // before the link's memory goes.
    m_thread->wait();
    delete m_thread;
}

SessionParameters SessionLink::parameters(const QString& code) {
    SessionParameters parameters;
    parameters.preSharedKey = QCryptographicHash::hash(code.toUtf8(), QCryptographicHash::Sha256);
    parameters.identity = QByteArrayLiteral("Glimmet-1");
    parameters.noDelay = true;
    return parameters;
}

void SessionLink::setOnReady(std::function<void()> handler) { m_onReady = std::move(handler); }

void SessionLink::setOnMessage(std::function<void(Message, const QByteArray&)> handler) {
    m_onMessage = std::move(handler);
}

void SessionLink::setOnClose(std::function<void(const QString&)> handler) { m_onClose = std::move(handler); }

void SessionLink::setPayloadRouter(PayloadRouter router) {
    // The network thread copies the router under this same lock when it reads the header of a
    // message with a payload.
    std::lock_guard guard(m_core->lock);
    m_core->router = std::move(router);
}

void SessionLink::start() {
    if (m_started) return;
    m_started = true;
    QPointer<SessionLink> link(this);
    const std::weak_ptr<SessionTransportCore> core = m_core;
    // These run on the network thread; each hop to the main thread is queued on the link, in order,
    // and is dropped with the link.
    m_core->post([link, core](SessionTransport& transport) {
        SessionLink* target = link.data();
        if (!target) return;
        transport.onReady = [target] {
            QMetaObject::invokeMethod(
                target,
                [target] {
                    // A copy: the owner may drop the link from inside its callback.
                    if (target->m_closed) return;
                    const std::function<void()> callback = target->m_onReady;
                    callback();
                },
                Qt::QueuedConnection);
        };
        transport.onMainMessage = [target, core](Message kind, QByteArray payload) {
            QMetaObject::invokeMethod(
                target,
                [target, core, kind, payload = std::move(payload)]() mutable {
                    QByteArray taken = std::move(payload);
                    if (!target->m_closed) {
                        const std::function<void(Message, const QByteArray&)> callback = target->m_onMessage;
                        callback(kind, taken);
                    }
                    // Dropped before reading resumes, so a payload of up to 64 MiB is not still
                    // held here while the next one arrives.
                    taken = QByteArray();
                    // Uses only captured values, as the callback may have deleted the link;
                    // without this post the transport would stay paused.
                    if (const std::shared_ptr<SessionTransportCore> shared = core.lock())
                        shared->post([](SessionTransport& t) { t.resumeReading(); });
                },
                Qt::QueuedConnection);
        };
        transport.onClose = [target](const QString& reason) {
            QMetaObject::invokeMethod(
                target,
                [target, reason] {
                    if (target->m_closed) return;
                    // Set first, so a close() made from inside the callback returns early and
                    // onClose does not run again.
                    target->m_closed = true;
                    const std::function<void(const QString&)> callback = target->m_onClose;
                    callback(reason);
                },
                Qt::QueuedConnection);
        };
        // Comes last, since the handshake needs the handlers in place to report its outcome.
        transport.begin();
    });
}

void SessionLink::send(Message kind, const QByteArray& payload) { m_core->send(kind, payload); }

SessionSender SessionLink::sender() const { return SessionSender(m_core); }

void SessionLink::close(const QString& reason) {
    if (m_closed) return;
    // Passes false for notify, since the reason is reported below and the transport must not
    // report it as well.
    m_core->close(reason, false);
    if (m_closed) return;
    m_closed = true;
    const std::function<void(const QString&)> callback = m_onClose;
    callback(reason);
}

QString SessionLink::reasonCouldNotConnect() {
    return QStringLiteral("Couldn’t connect. Check the pairing code and Wi-Fi.");
}
QString SessionLink::reasonDisconnected() { return QStringLiteral("Disconnected."); }
QString SessionLink::reasonConnectionLost() { return QStringLiteral("Connection lost."); }
QString SessionLink::reasonInvalidTransfer() { return QStringLiteral("Invalid transfer."); }
QString SessionLink::reasonTransferInterrupted() { return QStringLiteral("Transfer interrupted."); }

}  // namespace glimmet
