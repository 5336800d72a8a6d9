/*
 * Drives SessionLink and SessionListener over real loopback connections, with CompanionPeer at the
 * other end. The listener's callback wraps each connection in a link whose callbacks write into
 * the fixture, and the tests spin the event loop until the expected state shows up there. Routers
 * and payload streams run on the network thread instead, so what they share with a test is atomic
 * or guarded by a mutex. Later tests cover the session parameters, an owner that destroys its link
 * inside a callback, and the listener by itself.
 */
#include "devices/session/SessionLink.h"
#include "devices/session/SessionListener.h"

#include "support/QtWait.h"
#include "support/companion/CompanionPeer.h"
#include "support/companion/LoopbackSession.h"

#include <gtest/gtest.h>

#include <QSslCipher>
#include <QTcpSocket>
#include <QThread>
#include <QtEndian>

#include <atomic>
#include <memory>
#include <mutex>

namespace glimmet {
namespace {

using testing::CompanionPeer;

// Writes only the five header bytes and takes any kind and length, so a test can announce a
// payload that it sends in part or not at all.
QByteArray header(quint8 kind, quint32 length) {
    QByteArray bytes(5, '\0');
    bytes[0] = static_cast<char>(kind);
    qToBigEndian(length, bytes.data() + 1);
    return bytes;
}

struct Delivered {
    Message kind;
    QByteArray payload;
};

// A listener on loopback that wraps each connection in a link, as the receiver does.
class SessionLinkTest : public ::testing::Test {
protected:
    void listen(SessionParameters parameters) {
        // A second call replaces the listener and the port, which lets a test start over with
        // other parameters after SetUp has run.
        listener = std::make_unique<SessionListener>(parameters);
        Result<quint16> result = listener->listen(QHostAddress::LocalHost);
        ASSERT_TRUE(result.ok());
        port = result.value();
        listener->setOnConnection([this](SessionConnection connection) {
            link = std::make_unique<SessionLink>(std::move(connection));
            link->setOnReady([this] { ++readies; });
            link->setOnMessage([this](Message kind, const QByteArray& payload) {
                delivered.push_back({kind, payload});
            });
            link->setOnClose([this](const QString& reason) { closes.append(reason); });
            // The router is handed over when the connection arrives, so a test has to set it
            // before its peer connects.
            if (router) link->setPayloadRouter(router);
            link->start();
        });
    }
    void SetUp() override { listen(SessionLink::parameters(code)); }

    void connectPeer() {
        // Without this the peer's own ready message would be the first delivery and upset the
        // counts that tests wait for.
        peer.sendReadyOnConnect = false;
        peer.connectTo(QHostAddress::LocalHost, port, code);
        // The two ends finish the handshake separately, so both are awaited before a test sends
        // anything.
        ASSERT_TRUE(waitUntil([this] { return readies == 1 && peer.encrypted(); }));
    }

    QString closedWith() {
        waitUntil([this] { return !closes.isEmpty(); });
        // On a timeout value(0) yields an empty string, so the caller's comparison fails with a
        // readable message instead of indexing an empty list.
        return closes.value(0);
    }

    const QString code = QStringLiteral("K7Q2");
    std::unique_ptr<SessionListener> listener;
    quint16 port = 0;
    std::unique_ptr<SessionLink> link;
    SessionLink::PayloadRouter router;
    int readies = 0;
    std::vector<Delivered> delivered;
    QStringList closes;
    CompanionPeer peer;
};

TEST_F(SessionLinkTest, ExchangesFramesBothWaysInOrder) {
    connectPeer();
    link->send(Message::received);
    link->send(Message::remember, QByteArrayLiteral("{\"name\":\"x\"}"));
    ASSERT_TRUE(waitUntil([this] { return peer.received().size() == 2; }));
    EXPECT_EQ(peer.receivedKinds(), (QList<Message>{Message::received, Message::remember}));
    EXPECT_EQ(peer.received()[1].payload, QByteArrayLiteral("{\"name\":\"x\"}"));

    for (int i = 0; i < 20; ++i) {
        if (i % 2) {
            peer.send(Message::ready);
        } else {
            // Length and letter both follow i: i = 2 sends "ccc", i = 18 sends nineteen times 's'.
            // A lost, merged or swapped frame therefore shows, also with empty frames in between.
            peer.send(Message::moviePart, QByteArray(i + 1, 'a' + i));
        }
    }
    ASSERT_TRUE(waitUntil([this] { return delivered.size() == 20; }));
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(delivered[i].kind, i % 2 ? Message::ready : Message::moviePart);
        EXPECT_EQ(delivered[i].payload, i % 2 ? QByteArray() : QByteArray(i + 1, 'a' + i));
    }
    EXPECT_TRUE(closes.isEmpty());
    EXPECT_FALSE(link->closed());
}

struct LimitCase {
    quint8 kind;
    quint32 length;
    bool delivered;
};

class SessionLinkLimits : public SessionLinkTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(SessionLinkLimits, DeliversAtTheLimitAndClosesBeyondIt) {
    const LimitCase c = GetParam();
    connectPeer();
    QByteArray frame = header(c.kind, c.length);
    // A refused case sends the header alone, so the link has to close on the announced length
    // without waiting for a payload.
    if (c.delivered) frame += QByteArray(static_cast<qsizetype>(c.length), 'x');
    peer.sendRaw(frame);
    if (c.delivered) {
        // The largest frame takes seconds through TLS in a sanitized build on a busy machine.
        ASSERT_TRUE(waitUntil([this] { return delivered.size() == 1; }, 60000));
        EXPECT_EQ(static_cast<quint8>(delivered[0].kind), c.kind);
        EXPECT_EQ(delivered[0].payload.size(), static_cast<qsizetype>(c.length));
        // The link reads on after the frame.
        peer.send(Message::previewUnavailable);
        ASSERT_TRUE(waitUntil([this] { return delivered.size() == 2; }));
        EXPECT_EQ(delivered[1].kind, Message::previewUnavailable);
        EXPECT_TRUE(delivered[1].payload.isEmpty());
        EXPECT_TRUE(closes.isEmpty());
    } else {
        EXPECT_EQ(closedWith(), QStringLiteral("Invalid transfer."));
        EXPECT_TRUE(delivered.empty());
        EXPECT_TRUE(waitUntil([this] { return peer.disconnected(); }));
    }
}

// Kinds 12, 14, 17 and 6 each appear with their largest length and with one byte more. Kind 13
// with length 0 is the case where a bare header is already a complete message.
INSTANTIATE_TEST_SUITE_P(Kinds, SessionLinkLimits,
                         ::testing::Values(LimitCase{7, 0, false}, LimitCase{18, 0, false}, LimitCase{0, 1, false},
                                           LimitCase{12, 0, false}, LimitCase{6, 0, false},
                                           LimitCase{12, 0x100008, true}, LimitCase{12, 0x100009, false},
                                           LimitCase{14, 0x100000, true}, LimitCase{14, 0x100001, false},
                                           LimitCase{17, 512, true}, LimitCase{17, 513, false},
                                           LimitCase{6, 0x4000000, true}, LimitCase{6, 0x4000001, false},
                                           LimitCase{13, 0, true}));

TEST_F(SessionLinkTest, PeerEndingMidHeaderLosesTheConnection) {
    connectPeer();
    // Three of the five header bytes: not even the length is known when the peer ends.
    peer.sendRaw(header(13, 0).left(3));
    peer.finish();
    EXPECT_EQ(closedWith(), QStringLiteral("Connection lost."));
    EXPECT_TRUE(delivered.empty());
}

TEST_F(SessionLinkTest, PeerEndingMidPayloadLosesTheConnection) {
    connectPeer();
    // The header promises 100 bytes and 50 follow; the half payload must not reach the owner.
    peer.sendRaw(header(14, 100) + QByteArray(50, 'x'));
    peer.finish();
    EXPECT_EQ(closedWith(), QStringLiteral("Connection lost."));
    EXPECT_TRUE(delivered.empty());
}

TEST_F(SessionLinkTest, FramesBeforeThePeersEndAreStillDelivered) {
    connectPeer();
    peer.send(Message::ready);
    // A TLS record carries at most 16384 bytes, so this payload spans at least 19 of them, and the
    // end of the connection must not overtake those still to be read.
    peer.send(Message::moviePart, QByteArray(300000, 'm'));
    peer.finish();
    EXPECT_EQ(closedWith(), QStringLiteral("Connection lost."));
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[1].payload.size(), 300000);
}

TEST_F(SessionLinkTest, OversizedSendIsDroppedAndTheSessionStaysOpen) {
    connectPeer();
    // One byte above the 0x4000000 that kind 6 may carry. The frame is dropped before sending,
    // since its header would make the other side close.
    link->send(Message::image, QByteArray(0x4000001, 'i'));
    // Serves as a marker: once it has arrived, an image frame sent ahead of it would have arrived
    // too.
    link->send(Message::nextPart);
    ASSERT_TRUE(waitUntil([this] { return !peer.received().isEmpty(); }));
    spinFor(100);
    EXPECT_EQ(peer.receivedKinds(), QList<Message>{Message::nextPart});
    EXPECT_TRUE(closes.isEmpty());
    EXPECT_FALSE(link->closed());
}

TEST_F(SessionLinkTest, RoutedPayloadsStreamInPiecesOnTheNetworkThread) {
    std::mutex lock;
    QByteArray streamed;
    QList<bool> lasts;
    QList<qint64> lengths;
    // Starts out true and is cleared by a call on the main thread, so one wrong call among many is
    // enough to fail the test.
    std::atomic<bool> offMain = true;
    QThread* mainThread = QThread::currentThread();
    router = [&](Message kind, qint64 length) -> SessionLink::PayloadStream {
        if (QThread::currentThread() == mainThread) offMain = false;
        // An empty stream leaves the kind unrouted, which is how movieEnd still gets to the owner.
        if (kind != Message::moviePart) return {};
        std::lock_guard guard(lock);
        lengths.append(length);
        // This stream is called after the router has returned, so it may refer to the test's
        // locals but not to kind or length.
        return [&](const QByteArray& piece, bool last) {
            if (QThread::currentThread() == mainThread) offMain = false;
            std::lock_guard guard(lock);
            streamed += piece;
            lasts.append(last);
        };
    };
    connectPeer();
    QByteArray part(1024 * 1024, Qt::Uninitialized);
    // Keeps the low byte of i * 13, so i = 20 gives 4. The changing bytes make pieces that are
    // lost or out of order visible in the comparison.
    for (qsizetype i = 0; i < part.size(); ++i) part[i] = static_cast<char>(i * 13);
    peer.send(Message::moviePart, part);
    peer.send(Message::moviePart, QByteArray(3, 'z'));
    peer.send(Message::movieEnd);
    // movieEnd was sent last, so its delivery means that both streamed payloads have been handled.
    ASSERT_TRUE(waitUntil([this] { return delivered.size() == 1; }));
    EXPECT_EQ(delivered[0].kind, Message::movieEnd);
    EXPECT_TRUE(offMain);
    std::lock_guard guard(lock);
    EXPECT_EQ(lengths, (QList<qint64>{part.size(), 3}));
    EXPECT_EQ(streamed, part + "zzz");
    // Pieces as the data comes, each payload's last one marked.
    ASSERT_GE(lasts.size(), 3);
    // Two payloads give two last marks, while the three or more pieces show that at least one
    // payload came in parts.
    EXPECT_EQ(lasts.count(true), 2);
    EXPECT_TRUE(lasts.last());
}

TEST_F(SessionLinkTest, AnUnroutedPayloadReachesTheOwnerWhole) {
    // A router that returns an empty stream must behave like no router at all for that payload.
    router = [](Message, qint64) { return SessionLink::PayloadStream(); };
    connectPeer();
    peer.send(Message::moviePart, QByteArray(100000, 'b'));
    ASSERT_TRUE(waitUntil([this] { return delivered.size() == 1; }));
    EXPECT_EQ(delivered[0].kind, Message::moviePart);
    EXPECT_EQ(delivered[0].payload, QByteArray(100000, 'b'));
}

TEST_F(SessionLinkTest, AConnectionLostInsideAStreamedPayloadIsReported) {
    std::atomic<int> lastPieces = 0;
    router = [&](Message, qint64) -> SessionLink::PayloadStream {
        return [&](const QByteArray&, bool last) { lastPieces += last ? 1 : 0; };
    };
    connectPeer();
    QByteArray frame = header(static_cast<quint8>(Message::moviePart), 1000);
    peer.sendRaw(frame + QByteArray(400, 'c'));
    peer.finish();
    EXPECT_EQ(closedWith(), SessionLink::reasonConnectionLost());
    // Only 400 of the 1000 bytes came. A last piece here would let the receiver take a cut payload
    // for a complete one.
    EXPECT_EQ(lastPieces, 0);
}

TEST_F(SessionLinkTest, SenderAnswersFromTheNetworkThread) {
    SessionSender sender;
    router = [&sender](Message kind, qint64) -> SessionLink::PayloadStream {
        if (kind != Message::moviePart) return {};
        return [&sender](const QByteArray&, bool last) {
            if (last) sender.send(Message::nextPart);
        };
    };
    peer.sendReadyOnConnect = false;
    peer.connectTo(QHostAddress::LocalHost, port, code);
    // Waits for the link and not for readiness, because the sender is taken from it as soon as it
    // exists.
    ASSERT_TRUE(waitUntil([this] { return link != nullptr; }));
    // The stream reads this variable from the network thread, so it has to be assigned before the
    // peer sends the moviePart that triggers the read.
    sender = link->sender();
    ASSERT_TRUE(waitUntil([this] { return peer.encrypted(); }));
    peer.send(Message::moviePart, QByteArray(10, 'a'));
    ASSERT_TRUE(waitUntil([this] { return peer.count(Message::nextPart) == 1; }));
    // The sender outlives its link here, so it must not depend on the link object still being
    // there.
    link.reset();
    sender.send(Message::nextPart);  // the link is gone: nothing happens
}

TEST_F(SessionLinkTest, AnAnswerFromTheNetworkThreadKeepsItsTurnBehindQueuedSends) {
    // The stream answers at once from the network thread, but only after the owner has asked for a
    // send of its own, which is still queued there: the owner's frame goes first.
    std::atomic<bool> ownerAsked = false, ownerSent = false;
    SessionSender sender;
    router = [&](Message kind, qint64) -> SessionLink::PayloadStream {
        if (kind != Message::moviePart) return {};
        return [&](const QByteArray&, bool last) {
            // Earlier pieces are passed over, so the payload is answered once, however many pieces
            // it comes in.
            if (!last) return;
            // From here the network thread is held inside the stream, so the owner's send can be
            // queued but not yet written. It is released only after link->send has returned.
            ownerAsked = true;
            while (!ownerSent) QThread::yieldCurrentThread();
            sender.send(Message::nextPart);
        };
    };
    connectPeer();
    sender = link->sender();
    peer.send(Message::moviePart, QByteArray(10, 'a'));
    ASSERT_TRUE(waitUntil([&] { return ownerAsked.load(); }));
    // Called while the network thread spins. If the answer were written directly, nextPart would
    // reach the peer before this frame.
    link->send(Message::received);
    ownerSent = true;
    ASSERT_TRUE(waitUntil([this] { return peer.received().size() == 2; }));
    EXPECT_EQ(peer.receivedKinds(), (QList<Message>{Message::received, Message::nextPart}));
}

TEST_F(SessionLinkTest, OwnersCloseReportsOnceAndAtOnce) {
    connectPeer();
    peer.abort();  // a transport failure racing the owner's close
    link->close(QStringLiteral("Session ended."));
    // No event loop runs between close and this check, so the callback has to be called from
    // inside close itself.
    EXPECT_EQ(closes, QStringList{QStringLiteral("Session ended.")});
    EXPECT_TRUE(link->closed());
    link->close(QStringLiteral("Again."));
    // Gives the aborted transport time to report its own failure, which must not add a second
    // reason.
    spinFor(200);
    EXPECT_EQ(closes, QStringList{QStringLiteral("Session ended.")});
}

TEST_F(SessionLinkTest, NoMessageReachesTheOwnerAfterClose) {
    connectPeer();
    link->close(QStringLiteral("Session ended."));
    // The owner has closed by now, but the peer may not know yet, so this frame can already be
    // under way.
    peer.send(Message::ready);
    ASSERT_TRUE(waitUntil([this] { return peer.disconnected(); }));
    spinFor(100);
    EXPECT_TRUE(delivered.empty());
    link->send(Message::requestPreview);  // dropped on the closed transport
    spinFor(50);
    EXPECT_EQ(closes.size(), 1);
}

TEST_F(SessionLinkTest, AnotherPairingCodeCannotConnect) {
    peer.connectTo(QHostAddress::LocalHost, port, QStringLiteral("ZZZZ"));
    EXPECT_EQ(closedWith(), QStringLiteral("Couldn’t connect. Check the pairing code and Wi-Fi."));
    EXPECT_EQ(readies, 0);
    // The peer may see the failed handshake as a disconnection or as an error, depending on which
    // comes first; either will do.
    EXPECT_TRUE(waitUntil([this] { return peer.disconnected() || !peer.failure().isEmpty(); }));
    EXPECT_FALSE(peer.encrypted());
}

TEST_F(SessionLinkTest, AnotherIdentityCannotConnect) {
    // The code is right and only the identity differs, and the owner still gets the same text as
    // for a wrong code.
    peer.connectTo(QHostAddress::LocalHost, port, code, QByteArrayLiteral("Glimmet-2"));
    EXPECT_EQ(closedWith(), QStringLiteral("Couldn’t connect. Check the pairing code and Wi-Fi."));
    EXPECT_EQ(readies, 0);
}

TEST_F(SessionLinkTest, SilentPeerIsDroppedAtTheHandshakeDeadline) {
    SessionParameters parameters = SessionLink::parameters(code);
    // A short deadline keeps the wait small. The plain socket connects but never begins a TLS
    // handshake, so nothing but the timer can end it.
    parameters.handshakeTimeoutMs = 300;
    listen(parameters);
    QTcpSocket silent;
    silent.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_EQ(closedWith(), QStringLiteral("Couldn’t connect. Check the pairing code and Wi-Fi."));
    EXPECT_TRUE(waitUntil([&] { return silent.state() == QAbstractSocket::UnconnectedState; }));
}

TEST_F(SessionLinkTest, DroppingAnUnstartedLinkClosesItsSocket) {
    QTcpSocket client;
    // Replaces the fixture's handler. The link is destroyed at the end of the lambda without
    // start, and the connection it took over has to go with it.
    listener->setOnConnection([](SessionConnection connection) { SessionLink unused(std::move(connection)); });
    client.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_TRUE(waitUntil([&] { return client.state() == QAbstractSocket::UnconnectedState; }));
}

// Each side works out the key from the code alone, so the hash, the identity and the cipher suite
// have to stay the same on both ends. A change to one of them stops peers that still use the old
// value from connecting.
TEST(SessionParameters, KeyIsTheSha256OfTheCode) {
    const SessionParameters parameters = SessionLink::parameters(QStringLiteral("ABCD"));
    EXPECT_EQ(parameters.preSharedKey.toHex(),
              QByteArrayLiteral("e12e115acf4552b2568b55e93cbd39394c4ef81c82447fafc997882a02d23677"));
    EXPECT_EQ(parameters.identity, QByteArrayLiteral("Glimmet-1"));
    EXPECT_TRUE(parameters.noDelay);
    const QSslConfiguration tls = parameters.tlsConfiguration();
    EXPECT_EQ(tls.protocol(), QSsl::TlsV1_2);
    ASSERT_EQ(tls.ciphers().size(), 1);
    EXPECT_EQ(tls.ciphers()[0].name(), QStringLiteral("PSK-AES128-GCM-SHA256"));
}

}  // namespace
}  // namespace glimmet

namespace glimmet {
namespace {

// The receiver drops its link in the close handling, also when a message makes it close the link.
TEST(SessionLinkOwner, MayDropTheLinkFromInsideItsCallbacks) {
    testing::LoopbackSession session;
    ASSERT_TRUE(session.open());
    QStringList reasons;
    session.link->setOnClose([&](const QString& reason) {
        // Destroys the link while its own close call, and the message callback around that, are
        // still running. The reason and this callback's captures are used on the next line, so the
        // link has to keep both alive until the callback returns.
        session.link.reset();
        reasons.append(reason);
    });
    session.link->setOnMessage(
        [&](Message, const QByteArray&) { session.link->close(QStringLiteral("Unexpected capture.")); });
    session.peer.send(Message::image, QByteArray(100, 'i'));
    ASSERT_TRUE(waitUntil([&] { return !reasons.isEmpty(); }));
    EXPECT_EQ(reasons, QStringList{QStringLiteral("Unexpected capture.")});
    EXPECT_EQ(session.link, nullptr);
    EXPECT_TRUE(waitUntil([&] { return session.peer.disconnected(); }));

    // The same drop, but started by the peer's end of the connection, so no call of the owner's to
    // close is on the stack.
    testing::LoopbackSession second;
    ASSERT_TRUE(second.open());
    bool closed = false;
    second.link->setOnClose([&](const QString&) {
        second.link.reset();
        closed = true;
    });
    second.peer.finish();
    ASSERT_TRUE(waitUntil([&] { return closed; }));
    EXPECT_EQ(second.link, nullptr);
}

}  // namespace
}  // namespace glimmet

namespace glimmet {
namespace {

TEST(SessionListenerTest, PortInUseIsAFailureWithTheSystemsText) {
    // The first listener names no port and reports the one it got, so the clash is certain without
    // a fixed number that might be taken.
    SessionListener first(SessionLink::parameters(QStringLiteral("AAAA")));
    const Result<quint16> port = first.listen(QHostAddress::LocalHost);
    ASSERT_TRUE(port.ok());
    SessionListener second(SessionLink::parameters(QStringLiteral("AAAA")));
    const Result<quint16> clash = second.listen(QHostAddress::LocalHost, port.value());
    ASSERT_FALSE(clash.ok());
    EXPECT_FALSE(clash.failure().message.isEmpty());
}

TEST(SessionListenerTest, AcceptsOverIpv6Loopback) {
    SessionListener listener(SessionLink::parameters(QStringLiteral("V6V6")));
    const Result<quint16> port = listener.listen(QHostAddress::LocalHostIPv6);
    // Skips instead of failing, since a machine without IPv6 says nothing about the listener.
    if (!port.ok()) GTEST_SKIP() << "no IPv6 loopback here";
    std::unique_ptr<SessionLink> link;
    bool ready = false;
    listener.setOnConnection([&](SessionConnection connection) {
        link = std::make_unique<SessionLink>(std::move(connection));
        link->setOnReady([&] { ready = true; });
        link->start();
    });
    testing::CompanionPeer peer;
    peer.connectTo(QHostAddress::LocalHostIPv6, port.value(), QStringLiteral("V6V6"));
    EXPECT_TRUE(waitUntil([&] { return ready && peer.encrypted(); }));
}

}  // namespace
}  // namespace glimmet
