/*
 * Checks what the advertiser, browser, listener and receiver do when the system bus cannot be
 * reached, as on a machine with no Avahi daemon. The bus address is replaced during static
 * initialisation, ahead of main(), and each test then starts one class and turns the event loop
 * until the failure shows in a signal, a state or a phase. Such a failure must stay an ordinary
 * outcome, and the receiver must be able to start again after it.
 */
#include "devices/wireless/BonjourAdvertiser.h"
#include "devices/wireless/BonjourBrowser.h"
#include "devices/wireless/BonjourListener.h"
#include "devices/wireless/Receiver.h"

#include "support/MemoryKeychain.h"
#include "support/QtWait.h"
#include "support/TempFolder.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

// The bus library reads the address once per process, so it is pointed at an empty place before any test runs.
const bool kNoDaemon = qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/glimmet-no-bus");

const QString kType = QStringLiteral("_glimmet._tcp");

}  // namespace

TEST(NoAvahiDaemon, AdvertisingIsAnOrdinaryFailure) {
    ASSERT_TRUE(kNoDaemon);
    BonjourAdvertiser advertiser;
    QSignalSpy failed(&advertiser, &BonjourAdvertiser::failed);
    advertiser.start(QStringLiteral("Glimmet-ABCD"), kType, 40126);
    // Reported from the event loop, not from inside start().
    EXPECT_EQ(failed.count(), 0);
    ASSERT_TRUE(waitUntil([&] { return failed.count() == 1; }));
    EXPECT_EQ(advertiser.state(), BonjourAdvertiser::State::failed);
}

TEST(NoAvahiDaemon, BrowsingReportsFailure) {
    BonjourBrowser browser;
    QSignalSpy failed(&browser, &BonjourBrowser::failed);
    browser.start(kType);
    ASSERT_TRUE(waitUntil([&] { return failed.count() == 1; }));
    EXPECT_TRUE(browser.results().isEmpty());
}

TEST(NoAvahiDaemon, ListenerFails) {
    BonjourListener listener(SessionParameters{});
    // Opening the local port needs no bus, so listen() succeeds; the failure belongs to the
    // advertising that start() begins.
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost).ok());
    listener.start(QStringLiteral("Glimmet-ABCD"));
    EXPECT_TRUE(waitUntil([&] { return listener.state() == BonjourListener::State::failed; }));
}

TEST(NoAvahiDaemon, ReceiverReportsItAndStaysWhole) {
    TempFolder temp;
    Receiver receiver(std::make_shared<MemoryKeychain>());
    receiver.setCapturesFolder(temp.file("Captures"));
    receiver.setListenAddress(QHostAddress::LocalHost);
    int changes = 0;
    receiver.onChange = [&] { ++changes; };
    receiver.listen();
    ASSERT_TRUE(waitUntil([&] { return receiver.phase() == Receiver::Phase::idle; }));
    EXPECT_EQ(receiver.message(), QStringLiteral("Allow Local Network access and check Wi-Fi."));
    EXPECT_FALSE(receiver.invitation().has_value());
    // Falling back from listening to idle does not call onChange here; phase() and message() carry
    // the news.
    EXPECT_EQ(changes, 0);
    // And it can try again.
    receiver.listen();
    // The phase returns to listening at once, so the wait below ends with a second failure, not
    // with the idle left by the first.
    EXPECT_EQ(receiver.phase(), Receiver::Phase::listening);
    ASSERT_TRUE(waitUntil([&] { return receiver.phase() == Receiver::Phase::idle; }));
    EXPECT_EQ(receiver.message(), QStringLiteral("Allow Local Network access and check Wi-Fi."));
}
