#pragma once

#include <QByteArray>
#include <QSslConfiguration>

namespace glimmet {

// How a session connection is secured and tuned: TLS 1.2 with the one pre-shared-key cipher, the key
// derived from a pairing code. Holds a secret: never log it.
struct SessionParameters {
    QByteArray preSharedKey;
    QByteArray identity;
    bool noDelay = true;
    bool keepAlive = false;
    int keepAliveIdleSeconds = 0;
    int keepAliveIntervalSeconds = 0;
    int keepAliveCount = 0;
    // A peer that has not finished the handshake by then is dropped, so it cannot hold the session.
    int handshakeTimeoutMs = 5000;

    // TLS 1.2 exactly, PSK-AES128-GCM-SHA256 only, no certificate and no peer verification.
    QSslConfiguration tlsConfiguration() const;

    // Turns on TCP keep-alive with these timings (seconds, seconds, probes).
    void enableKeepAlive(int idleSeconds, int intervalSeconds, int count);

    bool operator==(const SessionParameters&) const = default;
};

}  // namespace glimmet
