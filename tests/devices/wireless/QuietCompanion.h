/*
 * Plays the companion's end of a session over a real TLS socket on the loopback address, sending
 * just the frames a test asks for and counting the kinds that come back. connectTo() must come
 * first: it sets up cipher, key and reader before it dials. Received payloads are dropped, so a
 * test can ask how often a kind arrived but not what it carried. Counts move while the event loop
 * runs, that is, while the test waits.
 */
#pragma once

#include "devices/session/Message.h"

#include <QCryptographicHash>
#include <QList>
#include <QSslCipher>
#include <QSslConfiguration>
#include <QSslPreSharedKeyAuthenticator>
#include <QSslSocket>
#include <QtEndian>

// A companion that answers nothing by itself: the test says every word, for orders of messages the
// stock peer never produces.
class QuietCompanion : public QObject {
public:
    void connectTo(quint16 port, const QString& code) {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setProtocol(QSsl::TlsV1_2);
        configuration.setCiphers({QSslCipher(QStringLiteral("PSK-AES128-GCM-SHA256"), QSsl::TlsV1_2)});
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_socket.setSslConfiguration(configuration);
        // Both ends must derive the same key from the invitation's code, or the handshake fails.
        // The lambda holds a copy because the handshake runs after this method has returned.
        const QByteArray key = QCryptographicHash::hash(code.toUtf8(), QCryptographicHash::Sha256);
        connect(&m_socket, &QSslSocket::preSharedKeyAuthenticationRequired, this,
                [key](QSslPreSharedKeyAuthenticator* authenticator) {
                    authenticator->setIdentity(QByteArrayLiteral("Glimmet-1"));
                    authenticator->setPreSharedKey(key);
                });
        connect(&m_socket, &QSslSocket::readyRead, this, [this] {
            m_buffer += m_socket.readAll();
            while (m_buffer.size() >= 5) {
                const quint32 length = qFromBigEndian<quint32>(m_buffer.constData() + 1);
                // A frame may arrive in pieces; what is already here stays buffered until the next
                // readyRead.
                if (m_buffer.size() < 5 + qsizetype(length)) break;
                m_kinds.append(static_cast<glimmet::Message>(static_cast<quint8>(m_buffer[0])));
                m_buffer.remove(0, 5 + length);
            }
        });
        m_socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    }
    void send(glimmet::Message kind, const QByteArray& payload = {}) {
        QByteArray frame(5, '\0');
        frame[0] = static_cast<char>(kind);
        // The header is one byte of kind and four of big-endian length: "abc" goes out as eight
        // bytes, with 0, 0, 0, 3 as its length.
        qToBigEndian(static_cast<quint32>(payload.size()), frame.data() + 1);
        m_socket.write(frame + payload);
    }
    // Closes the connection once everything written so far has gone out.
    void hangUpAfterWriting() { m_socket.disconnectFromHost(); }
    int count(glimmet::Message kind) const { return static_cast<int>(m_kinds.count(kind)); }

private:
    QSslSocket m_socket;
    QByteArray m_buffer;
    QList<glimmet::Message> m_kinds;
};
