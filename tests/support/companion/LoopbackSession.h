#pragma once

#include "companion/CompanionPeer.h"
#include "devices/session/SessionLink.h"
#include "devices/session/SessionListener.h"

#include "QtWait.h"

#include <memory>
#include <vector>

namespace glimmet::testing {

// A listener on 127.0.0.1, the one link it accepted and a companion peer at the other end, with what
// the link delivered to the main thread.
class LoopbackSession {
public:
    struct Delivered {
        Message kind;
        QByteArray payload;
    };

    explicit LoopbackSession(const QString& code = QStringLiteral("Q7RM")) : m_code(code) {}

    // Listens, connects the peer and waits for the link to be ready.
    bool open(bool peerSaysReady = false) {
        listener = std::make_unique<SessionListener>(SessionLink::parameters(m_code));
        const Result<quint16> port = listener->listen(QHostAddress::LocalHost);
        if (!port.ok()) return false;
        listener->setOnConnection([this](SessionConnection connection) {
            link = std::make_unique<SessionLink>(std::move(connection));
            link->setOnReady([this] { ready = true; });
            link->setOnMessage([this](Message kind, const QByteArray& payload) {
                delivered.push_back({kind, payload});
            });
            link->setOnClose([this](const QString& reason) { closes.append(reason); });
            link->start();
        });
        peer.sendReadyOnConnect = peerSaysReady;
        peer.connectTo(QHostAddress::LocalHost, port.value(), m_code);
        return waitUntil([this] { return ready && peer.encrypted(); }, 10000);
    }

    // Everything the link sent before this call has reached the peer once this returns true.
    bool flushToPeer() {
        const int before = peer.count(Message::end);
        link->send(Message::end);
        return waitUntil([this, before] { return peer.count(Message::end) > before; });
    }

    std::unique_ptr<SessionListener> listener;
    std::unique_ptr<SessionLink> link;
    CompanionPeer peer;
    bool ready = false;
    std::vector<Delivered> delivered;
    QStringList closes;

private:
    QString m_code;
};

}  // namespace glimmet::testing
