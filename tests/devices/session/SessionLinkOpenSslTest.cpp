/*
 * Starts a SessionListener on loopback and connects the openssl command-line client to it as a
 * child process, so handshake and framing are checked against code that shares nothing with the
 * link. The client's standard input and output carry the raw frame bytes, and the link's callbacks
 * record what arrives in the fixture. The openssl program has to be on the path.
 */
#include "devices/session/SessionLink.h"
#include "devices/session/SessionListener.h"

#include "support/QtWait.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QProcess>

#include <memory>

namespace glimmet {
namespace {

// The listener against the stock OpenSSL client, as an independent TLS peer.
class SessionLinkOpenSsl : public ::testing::Test {
protected:
    void SetUp() override {
        listener = std::make_unique<SessionListener>(SessionLink::parameters(code));
        Result<quint16> result = listener->listen(QHostAddress::LocalHost);
        ASSERT_TRUE(result.ok());
        listener->setOnConnection([this](SessionConnection connection) {
            link = std::make_unique<SessionLink>(std::move(connection));
            link->setOnReady([this] { ++readies; });
            link->setOnMessage([this](Message kind, const QByteArray&) { kinds.append(kind); });
            link->setOnClose([this](const QString& reason) { closes.append(reason); });
            // Starting comes last, so the callbacks are in place before the link can report
            // anything.
            link->start();
        });
    }
    void TearDown() override {
        if (client.state() != QProcess::NotRunning) {
            client.kill();
            client.waitForFinished(2000);
        }
    }

    void startClient(const QString& clientCode) {
        // The client takes its key in hex, here the SHA-256 of the code. Both ends derive it
        // separately, so equal codes are all they need to share.
        const QByteArray key = QCryptographicHash::hash(clientCode.toUtf8(), QCryptographicHash::Sha256).toHex();
        // With -quiet the client prints no session details and does not treat input as commands,
        // which leaves its output with nothing but the link's bytes.
        client.start(
            QStringLiteral("openssl"),
            {QStringLiteral("s_client"), QStringLiteral("-connect"),
             QStringLiteral("127.0.0.1:%1").arg(listener->port()), QStringLiteral("-tls1_2"), QStringLiteral("-cipher"),
             QStringLiteral("PSK-AES128-GCM-SHA256"), QStringLiteral("-psk_identity"), QStringLiteral("Glimmet-1"),
             QStringLiteral("-psk"), QString::fromLatin1(key), QStringLiteral("-quiet")});
        ASSERT_TRUE(client.waitForStarted(5000));
    }

    const QString code = QStringLiteral("7XKP");
    std::unique_ptr<SessionListener> listener;
    std::unique_ptr<SessionLink> link;
    QProcess client;
    int readies = 0;
    QList<Message> kinds;
    QStringList closes;
};

TEST_F(SessionLinkOpenSsl, RightCodeExchangesFrames) {
    startClient(code);
    ASSERT_TRUE(waitUntil([this] { return readies == 1; }, 10000));
    client.write(QByteArray::fromHex("0000000000"));  // ready
    ASSERT_TRUE(waitUntil([this] { return kinds.size() == 1; }));
    EXPECT_EQ(kinds[0], Message::ready);

    link->send(Message::requestPreview);
    QByteArray out;
    ASSERT_TRUE(waitUntil([&] {
        // Each read drains the pipe, so the pieces are gathered until the five bytes of an empty
        // frame are there.
        out += client.readAllStandardOutput();
        return out.size() >= 5;
    }));
    EXPECT_EQ(out, QByteArray::fromHex("0b00000000"));

    client.kill();
    ASSERT_TRUE(waitUntil([this] { return !closes.isEmpty(); }));
    EXPECT_EQ(closes, QStringList{QStringLiteral("Connection lost.")});
}

TEST_F(SessionLinkOpenSsl, WrongCodeFailsTheHandshake) {
    // One character differs from the fixture's code, which is enough for an entirely different
    // key.
    startClient(QStringLiteral("7XKQ"));
    ASSERT_TRUE(waitUntil([this] { return !closes.isEmpty(); }, 10000));
    EXPECT_EQ(closes, QStringList{QStringLiteral("Couldn’t connect. Check the pairing code and Wi-Fi.")});
    EXPECT_EQ(readies, 0);
    // The client may already have ended while the event loop ran; waitForFinished is false then.
    ASSERT_TRUE(client.state() == QProcess::NotRunning || client.waitForFinished(5000));
    EXPECT_NE(client.exitCode(), 0);
}

}  // namespace
}  // namespace glimmet
