/*
 * Builds the TLS settings the transport gives its socket and records the keep-alive timings it
 * applies once the descriptor is set.
 */
#include "devices/session/SessionParameters.h"

#include <QSslCipher>
#include <QSslSocket>

namespace glimmet {

QSslConfiguration SessionParameters::tlsConfiguration() const {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setProtocol(QSsl::TlsV1_2);
    configuration.setCiphers({QSslCipher(QStringLiteral("PSK-AES128-GCM-SHA256"), QSsl::TlsV1_2)});
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    configuration.setCaCertificates({});
    return configuration;
}

// With 10, 5 and 3, a silent peer is given up after about 10 + 3 × 5 = 25 seconds.
void SessionParameters::enableKeepAlive(int idleSeconds, int intervalSeconds, int count) {
    keepAlive = true;
    keepAliveIdleSeconds = idleSeconds;
    keepAliveIntervalSeconds = intervalSeconds;
    keepAliveCount = count;
}

}  // namespace glimmet
