#include "devices/session/Pairing.h"
#include "platform/SecretServiceKeychain.h"

#include "support/QtWait.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <QtConcurrent>

#include <chrono>
#include <future>
#include <optional>

namespace glimmet {
namespace {

// No session bus at all, so no Secret Service can answer: every operation fails, none hangs.
TEST(KeychainUnreachable, SaveFailsAndLoadFindsNothing) {
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/glimmet-bus");
    SecretServiceKeychain keychain;
    QFuture<bool> saved = QtConcurrent::run([&] { return Pairing::create(false).save(keychain); });
    ASSERT_TRUE(waitUntil([&] { return saved.isFinished(); }, 60000));
    EXPECT_FALSE(saved.result());
    QFuture<bool> loaded = QtConcurrent::run([&] { return Pairing::load(keychain).has_value(); });
    ASSERT_TRUE(waitUntil([&] { return loaded.isFinished(); }, 60000));
    EXPECT_FALSE(loaded.result());
}

// A look-up made as the app quits needs a job on the main loop, which has stopped: it fails at once
// instead of holding up the exit for the keychain's timeout. (Runs last: the app's loop quits here.)
TEST(KeychainUnreachable, ALookUpAsTheAppQuitsFailsAtOnce) {
    std::optional<SecretServiceKeychain> keychain;
    std::future<bool> loaded;
    QObject context;
    // Connected before the keychain is made, so the look-up starts before the keychain hears of the quit.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &context, [&] {
        loaded = std::async(std::launch::async, [&] { return Pairing::load(*keychain).has_value(); });
    });
    keychain.emplace(600000);
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    ASSERT_TRUE(loaded.valid());
    ASSERT_EQ(loaded.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_FALSE(loaded.get());
}

}  // namespace
}  // namespace glimmet
