#include "devices/session/Pairing.h"
#include "platform/SecretServiceKeychain.h"

#include "support/QtWait.h"

#include <gtest/gtest.h>

#include <QtConcurrent>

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

}  // namespace
}  // namespace glimmet
