/*
 * Runs the advertiser, browser and listener against a live Avahi daemon, with the Avahi
 * command-line tools as the other party. Results arrive through the event loop, so a test starts
 * an operation, waits for a state or a signal count, and then compares it with what the other side
 * sees. The daemon is shared between tests, which is why each service gets a fresh name. Where a
 * name conflict is wanted, the tool's publisher must be established first.
 */
#include "devices/wireless/BonjourAdvertiser.h"
#include "devices/wireless/BonjourBrowser.h"
#include "devices/wireless/BonjourListener.h"

#include "devices/wireless/AvahiTools.h"
#include "support/QtWait.h"

#include <QSignalSpy>
#include <QTcpSocket>
#include <QUuid>

#include <dns_sd.h>
#include <gtest/gtest.h>

using namespace glimmet;

namespace {

// Written without a trailing dot; the browser test expects the same type back as "_glimmet._tcp.".
const QString kType = QStringLiteral("_glimmet._tcp");

// A name no other test (or test binary sharing the loopback network) uses.
QString freshName(const QString& prefix) {
    // Keeps the first eight hex digits of a random UUID, so "Glimmet-" becomes something like
    // "Glimmet-3F2A9C01".
    return prefix + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toUpper();
}

bool browserSees(const BonjourBrowser& browser, const QString& name) {
    for (const BonjourService& service : browser.results()) {
        if (service.name == name) return true;
    }
    return false;
}

}  // namespace

TEST(BonjourAdvertiser, AvahiBrowseSeesTheServiceUnderItsExactName) {
    BonjourAdvertiser advertiser;
    // The space in this prefix is printed by avahi-browse as \032, so the match also depends on
    // unescapeAvahiName() turning it back.
    const QString name = freshName(QStringLiteral("Glimmet "));
    advertiser.start(name, kType, 40123);
    ASSERT_TRUE(waitUntil([&] { return advertiser.state() == BonjourAdvertiser::State::registered; }, kDaemonWait));
    EXPECT_TRUE(avahiSees(kType, name));

    advertiser.stop();
    EXPECT_TRUE(avahiForgets(kType, name));
}

TEST(BonjourAdvertiser, NameTakenByAnotherPublisherFails) {
    const QString name = freshName(QStringLiteral("Glimmet-"));
    AvahiPublisher other(name, kType, 40124);
    // The name has to be taken before the advertiser starts; otherwise the advertiser could win it
    // and the publisher would meet the conflict.
    ASSERT_TRUE(other.waitEstablished());

    BonjourAdvertiser advertiser;
    QSignalSpy failed(&advertiser, &BonjourAdvertiser::failed);
    advertiser.start(name, kType, 40125);
    // Reported from the event loop, not from inside start().
    EXPECT_EQ(failed.count(), 0);
    ASSERT_TRUE(waitUntil([&] { return failed.count() == 1; }, kDaemonWait));
    EXPECT_EQ(advertiser.state(), BonjourAdvertiser::State::failed);
    EXPECT_EQ(advertiser.error(), kDNSServiceErr_NameConflict);
}

TEST(BonjourAdvertiser, StopBeforeTheDaemonAnswersReportsNothing) {
    BonjourAdvertiser advertiser;
    QSignalSpy registered(&advertiser, &BonjourAdvertiser::registered);
    QSignalSpy failed(&advertiser, &BonjourAdvertiser::failed);
    advertiser.start(freshName(QStringLiteral("Glimmet-")), kType, 40127);
    advertiser.stop();
    // Runs the event loop past the stop so that a late answer from the daemon would still be
    // counted; checking straight away would prove nothing.
    spinFor(1500);
    EXPECT_EQ(registered.count(), 0);
    EXPECT_EQ(failed.count(), 0);
    EXPECT_EQ(advertiser.state(), BonjourAdvertiser::State::idle);
}

TEST(BonjourBrowser, SeesServicesComeAndGo) {
    BonjourBrowser browser;
    QSignalSpy changed(&browser, &BonjourBrowser::resultsChanged);
    browser.start(kType);
    const QString name = freshName(QStringLiteral("ShowQR-Glimmet-"));
    {
        // Lives only in this block: its destructor ends avahi-publish, which withdraws the service
        // and lets the wait after the block see the name go.
        AvahiPublisher request(name, kType, 40128);
        ASSERT_TRUE(request.waitEstablished());
        ASSERT_TRUE(waitUntil([&] { return browserSees(browser, name); }, kDaemonWait));
        for (const BonjourService& service : browser.results()) {
            if (service.name == name) {
                EXPECT_EQ(service.type, QStringLiteral("_glimmet._tcp."));
                EXPECT_EQ(service.domain, QStringLiteral("local."));
            }
        }
    }
    EXPECT_TRUE(waitUntil([&] { return !browserSees(browser, name); }, kDaemonWait));
    // The list changes at once; its signal is queued behind it.
    EXPECT_TRUE(waitUntil([&] { return changed.count() >= 2; }));
}

TEST(BonjourListener, ReadyOnceAdvertisedAndHandsOnConnections) {
    BonjourListener listener(SessionParameters{});
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost).ok());
    ASSERT_NE(listener.port(), 0);
    const QString name = freshName(QStringLiteral("Glimmet-"));
    listener.start(name);
    EXPECT_EQ(listener.state(), BonjourListener::State::setup);
    ASSERT_TRUE(waitUntil([&] { return listener.state() == BonjourListener::State::ready; }, kDaemonWait));
    EXPECT_TRUE(avahiSees(kType, name));

    SessionConnection taken;
    // Moving the connection out keeps it open after the handler returns; DroppedConnectionIsClosed
    // covers a handler that does not keep it.
    listener.setOnConnection([&](SessionConnection connection) { taken = std::move(connection); });
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, listener.port());
    ASSERT_TRUE(waitUntil([&] { return taken.valid(); }));

    listener.cancel();
    EXPECT_EQ(listener.state(), BonjourListener::State::cancelled);
    EXPECT_EQ(listener.port(), 0);
    EXPECT_TRUE(avahiForgets(kType, name));
}

TEST(BonjourListener, DroppedConnectionIsClosed) {
    BonjourListener listener(SessionParameters{});
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost).ok());
    listener.start(freshName(QStringLiteral("Glimmet-")));
    // The by-value parameter is destroyed when the handler returns, and that must close the socket
    // the client is connected to.
    listener.setOnConnection([](SessionConnection) {});
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, listener.port());
    EXPECT_TRUE(waitUntil([&] { return client.state() == QAbstractSocket::UnconnectedState; }));
}

TEST(BonjourListener, FailsWhenItsNameIsTaken) {
    const QString name = freshName(QStringLiteral("Glimmet "));
    AvahiPublisher other(name, kType, 40129);
    ASSERT_TRUE(other.waitEstablished());
    BonjourListener listener(SessionParameters{});
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost).ok());
    listener.start(name);
    ASSERT_TRUE(waitUntil([&] { return listener.state() == BonjourListener::State::failed; }, kDaemonWait));
    // A failed listener gives up its port, just as a cancelled one does.
    EXPECT_EQ(listener.port(), 0);
}
