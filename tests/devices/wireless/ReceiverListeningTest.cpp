/*
 * Drives a Receiver over loopback against CompanionPeer and the Avahi daemon, from the look-up of
 * a saved pairing through the handshake to a ready or ended session. A typical test listens, waits
 * for the invitation, connects a peer or publishes a service, and compares phase, message and
 * keychain with what the fixture recorded. Results come through the Qt event loop, so waitUntil
 * covers what has to happen, while spinFor gives what must not happen time to show up. A peer gets
 * in with the short code of the invitation or the longer one of the remembered pairing, each on
 * its own port.
 */
#include "ReceiverFixture.h"

#include "devices/wireless/AvahiTools.h"
#include "devices/wireless/InvitationHost.h"

#include <QRegularExpression>
#include <QTcpSocket>

#include <chrono>
#include <memory>
#include <vector>

using namespace glimmet;
using glimmet::testing::CompanionPeer;

namespace {

// Requests to show the code are published under the same service type as the invitations, so the
// name alone tells them apart.
const QString kType = QStringLiteral("_glimmet._tcp");

}  // namespace

using ReceiverListening = ReceiverFixture;

// With an empty keychain the look-up finds nothing, so the receiver offers a fresh invitation and
// no remembered pairing. The phase is listening as soon as listen() returns, before the look-up
// has an answer.
TEST_F(ReceiverListening, AdvertisesAFreshInvitationWhenNothingIsRemembered) {
    EXPECT_EQ(receiver->message(), QStringLiteral("Take screenshots and record your screen over Wi-Fi."));
    EXPECT_EQ(receiver->phase(), Phase::idle);
    receiver->listen();
    EXPECT_EQ(receiver->phase(), Phase::listening);
    EXPECT_EQ(receiver->message(), QStringLiteral("Checking for a saved iPhone…"));
    // A second call starts no second look-up.
    receiver->listen();

    ASSERT_TRUE(waitUntil([&] { return receiver->invitation().has_value(); }, kDaemonWait));
    // Exactly two texts although listen() ran twice: a second look-up would have added its own
    // pair.
    EXPECT_EQ(messages, (QStringList{QStringLiteral("Checking for a saved iPhone…"),
                                     QStringLiteral("Keep both devices on the same Wi-Fi network.")}));
    EXPECT_FALSE(receiver->known());
    EXPECT_EQ(receiver->phase(), Phase::listening);
    const Invitation invitation = *receiver->invitation();
    // An invitation joins its name with a hyphen, while a remembered pairing has a space there, so
    // the two kinds never share a service name.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Glimmet-[0-9A-F]{4}$")).match(invitation.pairing.name).hasMatch());
    EXPECT_EQ(invitation.pairing.code.size(), 4);
    EXPECT_EQ(invitation.host, localInvitationHost());
    EXPECT_NE(invitation.port, 0);
    EXPECT_TRUE(avahiSees(kType, invitation.pairing.name));
    // The advertised port has to match the one in the invitation, because a peer may learn it from
    // either.
    EXPECT_EQ(avahiResolvePort(kType, invitation.pairing.name), invitation.port);
    // The receiver's onChange stays silent for phases that follow from the caller's own listen()
    // and end().
    EXPECT_TRUE(changes.isEmpty());

    receiver->end();
    EXPECT_EQ(receiver->phase(), Phase::idle);
    EXPECT_EQ(receiver->message(), QStringLiteral("Session ended."));
    EXPECT_FALSE(receiver->invitation().has_value());
    EXPECT_TRUE(avahiForgets(kType, invitation.pairing.name));
    EXPECT_TRUE(changes.isEmpty());
}

// No event loop turn comes between listen() and end() here, so the look-up's answer arrives after
// the session is over. It must not bring back an invitation or replace the closing text.
TEST_F(ReceiverListening, EndDuringTheLookUpDropsItsResult) {
    receiver->listen();
    receiver->end();
    spinFor(500);
    EXPECT_EQ(receiver->phase(), Phase::idle);
    EXPECT_EQ(receiver->message(), QStringLiteral("Session ended."));
    EXPECT_FALSE(receiver->invitation().has_value());
}

// A service named "ShowQR-" plus the invitation's name asks for the code. Its appearance is
// reported as true and its disappearance as false, so the reports alternate.
TEST_F(ReceiverListening, ShowQRRequestFollowsTheCompanionsService) {
    ASSERT_TRUE(listenForInvitation());
    const QString name = receiver->invitation()->pairing.name;
    {
        // Another Mac's request is not ours.
        AvahiPublisher other(QStringLiteral("ShowQR-Glimmet-0000"), kType, 9);
        // The foreign request is on the network before ours, so it has had its chance to be
        // mistaken for one.
        ASSERT_TRUE(other.waitEstablished());
        AvahiPublisher request(QStringLiteral("ShowQR-") + name, kType, 9);
        ASSERT_TRUE(request.waitEstablished());
        ASSERT_TRUE(waitUntil([&] { return !requests.isEmpty(); }, kDaemonWait));
        EXPECT_EQ(requests, QList<bool>{true});
    }
    // Leaving the block destroyed both publishers, which withdraws their services. Ours going away
    // gives the one false.
    ASSERT_TRUE(waitUntil([&] { return requests.size() == 2; }, kDaemonWait));
    EXPECT_EQ(requests, (QList<bool>{true, false}));

    AvahiPublisher again(QStringLiteral("ShowQR-") + name, kType, 9);
    ASSERT_TRUE(waitUntil([&] { return requests.size() == 3; }, kDaemonWait));
    // The request is still published at this point, so the closing false comes from end() itself
    // and is there when it returns. The second end() has no open request left to close.
    receiver->end();
    EXPECT_EQ(requests, (QList<bool>{true, false, true, false}));
    receiver->end();
    EXPECT_EQ(requests.size(), 4);
}

TEST_F(ReceiverListening, PairsThroughTheInvitationAndRemembersThePairing) {
    ASSERT_TRUE(listenForInvitation());
    const Invitation invitation = *receiver->invitation();
    CompanionPeer peer;
    // Holding back ready keeps the session in the connected phase long enough to be looked at.
    peer.sendReadyOnConnect = false;
    peer.connectTo(QHostAddress::LocalHost, invitation.port, invitation.pairing.code);
    ASSERT_TRUE(waitUntil([&] { return receiver->phase() == Phase::connected; }, kDaemonWait));
    EXPECT_EQ(receiver->message(), QStringLiteral("Approve screen sharing on your iPhone."));
    EXPECT_FALSE(receiver->invitation().has_value());
    EXPECT_TRUE(avahiForgets(kType, invitation.pairing.name));

    // The companion is handed a new pairing to keep, and so is the keychain.
    ASSERT_TRUE(waitUntil([&] { return !peer.remembered().isEmpty(); }));
    // What the peer received has to decode to the same pairing that the keychain holds; otherwise
    // the later reconnection would use a code that one side doesn't know.
    const std::optional<Pairing> remembered = Pairing::fromJsonBytes(peer.remembered());
    ASSERT_TRUE(remembered.has_value());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Glimmet [0-9A-F]{4}$")).match(remembered->name).hasMatch());
    EXPECT_EQ(remembered->code.size(), 16);
    ASSERT_TRUE(waitUntil([&] { return receiver->known(); }));
    EXPECT_EQ(Pairing::load(*keychain), remembered);
    EXPECT_FALSE(receiver->saveIssue().has_value());

    peer.send(Message::ready);
    ASSERT_TRUE(waitUntil([&] { return receiver->phase() == Phase::ready; }));
    EXPECT_EQ(receiver->message(), QStringLiteral("Ready to capture"));
    // The connected phase was passed on the way but isn't in the list: onChange reported just the
    // step to ready.
    EXPECT_EQ(changes, QList<Phase>{Phase::ready});

    // Later: the remembered pairing is advertised beside a fresh invitation, and reconnects without a code.
    receiver->end();
    EXPECT_TRUE(waitUntil([&] { return peer.disconnected(); }));
    EXPECT_EQ(receiver->message(), QStringLiteral("Session ended."));
    // Emptied so that the next comparison sees the texts of the second listen() alone.
    messages.clear();
    ASSERT_TRUE(listenForInvitation());
    EXPECT_EQ(messages, (QStringList{QStringLiteral("Checking for a saved iPhone…"),
                                     QStringLiteral("Open Glimmet on your iPhone to reconnect.\nOr scan this code to "
                                                    "pair again.")}));
    EXPECT_TRUE(receiver->known());
    EXPECT_NE(receiver->invitation()->pairing.name, invitation.pairing.name);
    ASSERT_TRUE(avahiSees(kType, remembered->name));
    // A port of 0 stands for a failed resolve, so it is ruled out before the value is narrowed to
    // 16 bits.
    const int port = avahiResolvePort(kType, remembered->name);
    ASSERT_NE(port, 0);
    // The invitation always names the invitation listener, never the remembered one.
    EXPECT_NE(receiver->invitation()->port, port);

    CompanionPeer again;
    again.connectTo(QHostAddress::LocalHost, static_cast<quint16>(port), remembered->code);
    ASSERT_TRUE(waitUntil([&] { return receiver->phase() == Phase::ready; }, kDaemonWait));
    EXPECT_TRUE(again.remembered().isEmpty());
    // Time for a stray message to arrive. A peer that came with the remembered code isn't handed a
    // new pairing, and the keychain keeps the old one.
    spinFor(200);
    EXPECT_EQ(again.count(Message::remember), 0);
    EXPECT_TRUE(receiver->known());
    EXPECT_EQ(Pairing::load(*keychain), remembered);
}

TEST_F(ReceiverListening, KeychainThatCannotKeepThePairingLeavesTheSessionUsable) {
    ASSERT_TRUE(listenForInvitation());
    // Set after the look-up has finished, so the failure hits the saving of the new pairing and
    // not the reading at the start.
    keychain->failing = true;
    CompanionPeer peer;
    ASSERT_TRUE(pair(peer));
    ASSERT_TRUE(waitUntil([&] { return receiver->saveIssue().has_value(); }));
    EXPECT_EQ(*receiver->saveIssue(), QStringLiteral("Pairing is temporary. This session still works."));
    EXPECT_FALSE(receiver->known());
    // The saved-state text is ours at once; the message to the peer still has to arrive.
    EXPECT_TRUE(waitUntil([&] { return !peer.remembered().isEmpty(); }));
    EXPECT_EQ(receiver->phase(), Phase::ready);
}

TEST_F(ReceiverListening, UnreadableKeychainMeansNothingIsRemembered) {
    // The stored entry has a name but no code. It counts as no pairing, and listening goes on with
    // an invitation alone.
    keychain->put(Pairing::query(), QByteArrayLiteral("{\"name\":\"Glimmet ABCD\"}"));
    ASSERT_TRUE(listenForInvitation());
    EXPECT_FALSE(receiver->known());
    EXPECT_EQ(receiver->message(), QStringLiteral("Keep both devices on the same Wi-Fi network."));
}

TEST_F(ReceiverListening, WrongCodeLeavesTheListenersForTheNextTry) {
    ASSERT_TRUE(listenForInvitation());
    const Invitation invitation = *receiver->invitation();
    // Kept to show that a failed handshake changes no text on the screen.
    const QStringList before = messages;
    {
        CompanionPeer stranger;
        stranger.connectTo(QHostAddress::LocalHost, invitation.port, QStringLiteral("ZZZZ"));
        // A failed handshake is reported through onChange with the phase still at listening, so a
        // new entry in changes is the sign that the receiver has seen it.
        ASSERT_TRUE(waitUntil([&] { return !changes.isEmpty(); }, kDaemonWait));
    }
    EXPECT_EQ(changes, QList<Phase>{Phase::listening});
    EXPECT_EQ(receiver->phase(), Phase::listening);
    EXPECT_EQ(messages, before);
    // One failure is below Receiver::kInvitationTries, so name, code and port all stay as they
    // were, and the pair() that follows can use them.
    EXPECT_EQ(receiver->invitation(), invitation);

    CompanionPeer peer;
    EXPECT_TRUE(pair(peer));
}

// Both peers know the right code, so either may win. The test therefore asks for one survivor
// without saying which.
TEST_F(ReceiverListening, TheFirstCompletedHandshakeTakesTheSessionAndTheOtherIsClosed) {
    ASSERT_TRUE(listenForInvitation());
    const Invitation invitation = *receiver->invitation();
    CompanionPeer first, second;
    first.sendReadyOnConnect = false;
    second.sendReadyOnConnect = false;
    first.connectTo(QHostAddress::LocalHost, invitation.port, invitation.pairing.code);
    second.connectTo(QHostAddress::LocalHost, invitation.port, invitation.pairing.code);
    ASSERT_TRUE(waitUntil([&] { return receiver->phase() == Phase::connected; }, kDaemonWait));
    EXPECT_TRUE(waitUntil([&] { return first.disconnected() || second.disconnected(); }, kDaemonWait));
    // Gives a wrongly closed second connection time to show before the two are compared.
    spinFor(200);
    // Exactly one of them holds the session.
    EXPECT_NE(first.disconnected(), second.disconnected());
    CompanionPeer& winner = first.disconnected() ? second : first;
    winner.send(Message::ready);
    EXPECT_TRUE(waitUntil([&] { return receiver->phase() == Phase::ready; }));
}

// Connections that never start their handshake only hold a place in the race: the companion gets
// through long before their deadline, and the race closes them once it has.
TEST_F(ReceiverListening, PeersThatConnectAndSayNothingDoNotKeepTheCompanionOut) {
    // A deadline no wait here reaches, so only getting past the silent peers lets the companion in.
    receiver->setHandshakeTimeout(std::chrono::milliseconds(10 * kDaemonWait));
    ASSERT_TRUE(listenForInvitation());
    const Invitation invitation = *receiver->invitation();
    // Sockets can't be copied or moved, so the vector holds pointers to them.
    std::vector<std::unique_ptr<QTcpSocket>> silent;
    for (int i = 0; i < 2; ++i) {
        silent.push_back(std::make_unique<QTcpSocket>());
        silent.back()->connectToHost(QHostAddress::LocalHost, invitation.port);
        ASSERT_TRUE(waitUntil([&] { return silent.back()->state() == QAbstractSocket::ConnectedState; }, kDaemonWait));
    }
    // Let the receiver take both before the companion comes.
    spinFor(200);
    CompanionPeer peer;
    peer.connectTo(QHostAddress::LocalHost, invitation.port, invitation.pairing.code);
    ASSERT_TRUE(waitUntil([&] { return receiver->phase() == Phase::ready; }, kDaemonWait));
    // The sockets close within kDaemonWait, a tenth of the handshake deadline set above, so it is
    // the finished race that closes them and not the deadline.
    for (const auto& socket : silent)
        EXPECT_TRUE(waitUntil([&] { return socket->state() == QAbstractSocket::UnconnectedState; }, kDaemonWait));
}

namespace {

// Fails one handshake on the port with a wrong code and waits until the receiver has seen it.
bool failOnce(quint16 port, const QList<Receiver::Phase>& changes) {
    // Remembering the length lets this run several times over one growing list. The list is taken
    // by reference, since the receiver appends to it during the wait.
    const qsizetype before = changes.size();
    CompanionPeer stranger;
    stranger.connectTo(QHostAddress::LocalHost, port, QStringLiteral("ZZZZ"));
    return waitUntil([&] { return changes.size() > before; }, kDaemonWait);
}

}  // namespace

TEST_F(ReceiverListening, ThreeFailedHandshakesRenewTheInvitationAndSlowFurtherTries) {
    // A shared pointer, because the receiver keeps the clock function beyond the test body:
    // TearDown still calls end() once the locals are gone. The copy in the lambda keeps the
    // instant alive.
    const auto now = std::make_shared<Receiver::Instant>(std::chrono::steady_clock::now());
    receiver->setClock([now] { return *now; });
    ASSERT_TRUE(listenForInvitation());
    const Invitation first = *receiver->invitation();
    QList<std::optional<Invitation>> shown;
    // The connection is bound to this object, which is destroyed before the list above it. The
    // end() in TearDown therefore can't call a lambda whose captures no longer exist.
    QObject watching;
    QObject::connect(receiver.get(), &Receiver::invitationChanged, &watching,
                     [&] { shown.append(receiver->invitation()); });
    // Each try goes to the first port, which shows that the listener stays until the last allowed
    // failure.
    for (int i = 0; i < Receiver::kInvitationTries; ++i) ASSERT_TRUE(failOnce(first.port, changes)) << i;

    ASSERT_TRUE(waitUntil([&] { return receiver->invitation().has_value(); }, kDaemonWait));
    const Invitation renewed = *receiver->invitation();
    EXPECT_NE(renewed.pairing.name, first.pairing.name);
    EXPECT_NE(renewed.pairing.code, first.pairing.code);
    EXPECT_NE(renewed.port, first.port);
    // The old invitation is withdrawn before the new one is shown, so a view sees an empty state
    // in between and never two codes at once.
    EXPECT_EQ(shown, (QList<std::optional<Invitation>>{std::nullopt, renewed}));
    EXPECT_TRUE(avahiForgets(kType, first.pairing.name));

    // Within the pause even the right code is turned away, and that counts as no further failure.
    {
        CompanionPeer early;
        early.connectTo(QHostAddress::LocalHost, renewed.port, renewed.pairing.code);
        // A peer that is turned away may see a closed connection or an error, and either one ends
        // the wait.
        ASSERT_TRUE(waitUntil([&] { return early.disconnected() || !early.failure().isEmpty(); }, kDaemonWait));
        EXPECT_FALSE(early.encrypted());
    }
    EXPECT_EQ(receiver->phase(), Phase::listening);
    EXPECT_EQ(receiver->invitation(), renewed);

    *now += Receiver::kFirstInvitationPause;
    // The clock was moved by exactly the first pause, without sleeping, and that is enough for the
    // right code to work again.
    CompanionPeer peer;
    EXPECT_TRUE(pair(peer));
}

TEST_F(ReceiverListening, FailuresOnTheInvitationLeaveTheRememberedPairingAlone) {
    const auto now = std::make_shared<Receiver::Instant>(std::chrono::steady_clock::now());
    receiver->setClock([now] { return *now; });
    const Pairing remembered = Pairing::create(false);
    // Has to be in the keychain before listening starts, as the look-up at the start is what finds
    // it.
    ASSERT_TRUE(remembered.save(*keychain));
    ASSERT_TRUE(listenForInvitation());
    const Invitation first = *receiver->invitation();
    for (int i = 0; i < Receiver::kInvitationTries; ++i) ASSERT_TRUE(failOnce(first.port, changes)) << i;
    // The invitation is empty for a moment while it is renewed, so its presence is tested before
    // it is compared.
    ASSERT_TRUE(waitUntil([&] { return receiver->invitation() && *receiver->invitation() != first; }, kDaemonWait));

    ASSERT_TRUE(avahiSees(kType, remembered.name));
    const int port = avahiResolvePort(kType, remembered.name);
    ASSERT_NE(port, 0);
    // The clock is never moved in this test, so the pause on the invitation still runs. The
    // remembered pairing connects regardless, on its own port.
    CompanionPeer again;
    again.connectTo(QHostAddress::LocalHost, static_cast<quint16>(port), remembered.code);
    ASSERT_TRUE(waitUntil([&] { return receiver->phase() == Phase::ready; }, kDaemonWait));
    EXPECT_TRUE(receiver->known());
    EXPECT_EQ(Pairing::load(*keychain), remembered);
}

TEST_F(ReceiverListening, ShowQROnlyWhileWaitingForApproval) {
    // Calling it while idle or listening does nothing; a later call, from the connected phase,
    // drops the peer and listens again.
    receiver->showQR();
    EXPECT_EQ(receiver->phase(), Phase::idle);
    ASSERT_TRUE(listenForInvitation());
    receiver->showQR();
    EXPECT_EQ(receiver->phase(), Phase::listening);

    const Invitation first = *receiver->invitation();
    CompanionPeer peer;
    peer.sendReadyOnConnect = false;
    peer.connectTo(QHostAddress::LocalHost, first.port, first.pairing.code);
    ASSERT_TRUE(waitUntil([&] { return receiver->phase() == Phase::connected; }, kDaemonWait));
    // Let the remembered pairing land first, so the second look at the keychain is settled.
    ASSERT_TRUE(waitUntil([&] { return receiver->known(); }));
    const std::optional<Pairing> remembered = Pairing::load(*keychain);
    ASSERT_TRUE(remembered.has_value());

    receiver->showQR();
    EXPECT_EQ(receiver->phase(), Phase::listening);
    EXPECT_EQ(receiver->message(), QStringLiteral("Keep both devices on the same Wi-Fi network."));
    EXPECT_TRUE(waitUntil([&] { return peer.disconnected(); }));
    ASSERT_TRUE(waitUntil([&] { return receiver->invitation().has_value(); }, kDaemonWait));
    EXPECT_NE(receiver->invitation()->pairing.name, first.pairing.name);
    // Only the fresh invitation: the remembered pairing is not offered again here.
    spinFor(1500);
    // Browsing can fail, which is kept apart from finding no names: a failed browse must not pass
    // as proof that the remembered name is absent.
    const auto names = avahiBrowseNames(kType);
    ASSERT_TRUE(names.has_value());
    EXPECT_FALSE(names->contains(remembered->name));
}

TEST_F(ReceiverListening, RememberedNameTakenOnTheNetworkEndsListening) {
    // Another service already holds the remembered name, so it can't be advertised. The receiver
    // then gives up altogether, with no invitation left, and tells it through the message and the
    // phase, not through onChange.
    const Pairing remembered = Pairing::create(false);
    ASSERT_TRUE(remembered.save(*keychain));
    AvahiPublisher squatter(remembered.name, kType, 9);
    ASSERT_TRUE(squatter.waitEstablished());
    receiver->listen();
    ASSERT_TRUE(waitUntil([&] { return receiver->phase() == Phase::idle; }, kDaemonWait));
    EXPECT_EQ(receiver->message(), QStringLiteral("Allow Local Network access and check Wi-Fi."));
    EXPECT_FALSE(receiver->invitation().has_value());
    EXPECT_TRUE(changes.isEmpty());
}
