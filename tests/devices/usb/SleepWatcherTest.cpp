/*
 * Checks that SleepWatcher turns logind's PrepareForSleep signal into willSleep, and that this
 * ends a USB capture session. The test process plays logind itself: announce() sends the signal on
 * the system bus, and owning the name org.freedesktop.login1 decides whether the watcher heeds it.
 * The bus connection is shared, so each test takes or gives up that name before it makes its
 * watcher.
 */
#include "devices/usb/SleepWatcher.h"
#include "devices/usb/USBDeviceCapture.h"
#include "support/FakeScreenDirectory.h"
#include "support/QtWait.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

// Plays logind on the (private) system bus and announces sleep or wake.
void announce(bool sleeping) {
    QDBusMessage signal =
        QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                   QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"));
    // The signal carries one boolean, true before sleep and false after wake.
    signal << sleeping;
    QDBusConnection::systemBus().send(signal);
}

}  // namespace

TEST(SleepWatcherTest, ReportsLogindsSleepButNotItsWake) {
    ASSERT_TRUE(QDBusConnection::systemBus().isConnected());
    ASSERT_TRUE(QDBusConnection::systemBus().registerService(QStringLiteral("org.freedesktop.login1")));
    SleepWatcher watcher;
    ASSERT_TRUE(watcher.isConnected());
    QSignalSpy sleeps(&watcher, &SleepWatcher::willSleep);
    announce(true);
    ASSERT_TRUE(waitUntil([&] { return sleeps.count() == 1; }));
    announce(false);
    spinFor(300);
    EXPECT_EQ(sleeps.count(), 1);
}

TEST(SleepWatcherTest, IgnoresTheSignalFromAnyoneButLogind) {
    // An earlier test may have left the name registered to this same connection.
    QDBusConnection::systemBus().unregisterService(QStringLiteral("org.freedesktop.login1"));
    SleepWatcher watcher;
    QSignalSpy sleeps(&watcher, &SleepWatcher::willSleep);
    announce(true);
    spinFor(300);
    EXPECT_EQ(sleeps.count(), 0);
}

TEST(SleepWatcherTest, SystemSleepEndsTheUSBCaptureSession) {
    ASSERT_TRUE(QDBusConnection::systemBus().registerService(QStringLiteral("org.freedesktop.login1")));
    // The raw pointer is kept only to set the screens; the capture takes ownership below.
    auto* directory = new FakeScreenDirectory;
    directory->setScreens(
        {{{QStringLiteral("/dev/video0"), QStringLiteral("iPhone")},
          {QStringLiteral("lavfi"), QStringLiteral("testsrc2=size=64x64:rate=30,realtime"), {}, true}}});
    USBDeviceCapture capture{std::unique_ptr<ScreenDirectory>(directory)};
    capture.setLockedModelLookup(nullptr);
    capture.setPreviewActive(true);
    ASSERT_TRUE(capture.worker());
    announce(true);
    ASSERT_TRUE(waitUntil([&] { return !capture.worker(); }));
    EXPECT_FALSE(capture.isPreviewing());
    QDBusConnection::systemBus().unregisterService(QStringLiteral("org.freedesktop.login1"));
}
