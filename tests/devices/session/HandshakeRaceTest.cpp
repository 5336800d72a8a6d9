/*
 * Lets several loopback peers enter one HandshakeRace and checks who wins, who is closed and who
 * is reported. The listener passes each new connection to the race with a tag equal to its running
 * number. The race then calls back with the winning link or with the tag of a failed handshake.
 * Peers that connect but never speak stand in for connections that would otherwise hold the race
 * up.
 */
#include "devices/session/HandshakeRace.h"

#include "devices/session/SessionLink.h"
#include "devices/session/SessionListener.h"

#include "support/QtWait.h"
#include "support/companion/CompanionPeer.h"

#include <gtest/gtest.h>

#include <QTcpSocket>

#include <memory>
#include <vector>

namespace glimmet {
namespace {

using testing::CompanionPeer;

// A listener on loopback whose connections all enter one race.
class HandshakeRaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        const Result<quint16> result = listener.listen(QHostAddress::LocalHost);
        ASSERT_TRUE(result.ok());
        port = result.value();
        listener.setOnConnection([this](SessionConnection connection) {
            // Counted before entering, so tags start at 1 and follow the order of arrival. Refused
            // connections count too.
            ++connections;
            entered.push_back(race.enter(std::move(connection), connections));
        });
        race.setOnWon([this](SessionLink* link, int tag) {
            // The race hands over a raw pointer and with it the ownership, so it goes straight
            // into a unique_ptr.
            winner.reset(link);
            winnerTag = tag;
        });
        race.setOnFailed([this](int tag) { failures.push_back(tag); });
    }

    // A peer that connects and then never says a word.
    QTcpSocket* silentPeer() {
        auto* socket = new QTcpSocket;
        silent.emplace_back(socket);
        // Waiting until the listener has seen this connection fixes the order: the first silent
        // peer is sure to get tag 1 and the second tag 2. The fixture owns the socket, so the
        // returned pointer stays valid for the whole test.
        const int before = connections;
        socket->connectToHost(QHostAddress::LocalHost, port);
        EXPECT_TRUE(waitUntil([&] { return connections > before; }));
        return socket;
    }

    const QString code = QStringLiteral("Q7RM");
    // Initialized from code, which therefore has to be declared above it.
    SessionListener listener{SessionLink::parameters(code)};
    quint16 port = 0;
    HandshakeRace race;
    int connections = 0;
    std::vector<bool> entered;
    std::unique_ptr<SessionLink> winner;
    int winnerTag = 0;
    std::vector<int> failures;
    std::vector<std::unique_ptr<QTcpSocket>> silent;
};

TEST_F(HandshakeRaceTest, PeersThatSayNothingDoNotKeepTheCompanionOut) {
    QTcpSocket* first = silentPeer();
    QTcpSocket* second = silentPeer();
    CompanionPeer peer;
    peer.sendReadyOnConnect = false;
    peer.connectTo(QHostAddress::LocalHost, port, code);
    // Well inside the silent peers' own deadlines.
    ASSERT_TRUE(waitUntil([&] { return winner != nullptr; }, 4000));
    // The two silent peers took tags 1 and 2.
    EXPECT_EQ(winnerTag, 3);
    EXPECT_TRUE(waitUntil([&] { return peer.encrypted(); }));
    // The losers are closed at once, not at their deadline.
    EXPECT_TRUE(waitUntil(
        [&] {
            return first->state() == QAbstractSocket::UnconnectedState &&
                   second->state() == QAbstractSocket::UnconnectedState;
        },
        4000));
    // The losers have left the race, and being beaten is not reported as a failure.
    EXPECT_EQ(race.running(), 0);
    EXPECT_TRUE(failures.empty());

    // The winner is the caller's: its messages reach the callbacks the caller installs.
    QList<Message> kinds;
    winner->setOnMessage([&](Message kind, const QByteArray&) { kinds.append(kind); });
    peer.send(Message::ready);
    EXPECT_TRUE(waitUntil([&] { return kinds == QList<Message>{Message::ready}; }));
}

TEST_F(HandshakeRaceTest, AtMostFourHandshakesRunAtOnce) {
    for (int i = 0; i < 4; ++i) silentPeer();
    QTcpSocket* fifth = silentPeer();
    // The fifth connection is refused by enter() itself and closed, while the four already running
    // keep their places.
    EXPECT_EQ(entered, (std::vector<bool>{true, true, true, true, false}));
    EXPECT_TRUE(waitUntil([&] { return fifth->state() == QAbstractSocket::UnconnectedState; }, 4000));
    EXPECT_EQ(race.running(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_NE(silent.at(i)->state(), QAbstractSocket::UnconnectedState) << i;
}

TEST_F(HandshakeRaceTest, AFailedHandshakeIsReportedWithItsTagAndFreesItsPlace) {
    CompanionPeer stranger;
    // The listener's parameters come from the code Q7RM, so a peer using ZZZZ cannot complete the
    // handshake.
    stranger.connectTo(QHostAddress::LocalHost, port, QStringLiteral("ZZZZ"));
    ASSERT_TRUE(waitUntil([&] { return !failures.empty(); }, 10000));
    EXPECT_EQ(failures, std::vector<int>{1});
    EXPECT_EQ(race.running(), 0);
    EXPECT_EQ(winner, nullptr);
}

TEST_F(HandshakeRaceTest, ClearingATagClosesOnlyItsHandshakes) {
    QTcpSocket* first = silentPeer();
    QTcpSocket* second = silentPeer();
    // Tag 1 is the first silent peer. Its handshake is closed without a failure report, because
    // the caller asked for it.
    race.clear(1);
    EXPECT_TRUE(waitUntil([&] { return first->state() == QAbstractSocket::UnconnectedState; }, 4000));
    EXPECT_NE(second->state(), QAbstractSocket::UnconnectedState);
    EXPECT_EQ(race.running(), 1);
    EXPECT_TRUE(failures.empty());
}

}  // namespace
}  // namespace glimmet
