/*
 * Runs the keychain and the Pairing stored in it against a live secret service, with calls handed
 * to a worker through offMain while the main thread keeps its event loop turning. The steps inside
 * a test build on the item the previous step left, so their order matters, and both storing tests
 * expect to start with nothing stored.
 */
#include "devices/session/Pairing.h"
#include "platform/SecretServiceKeychain.h"

#include "support/QtWait.h"

#include <gtest/gtest.h>

#include <QtConcurrent>

namespace glimmet {
namespace {

// The keychain blocks its caller, so the tests call it from a worker while the main loop runs its jobs.
template <typename Work>
auto offMain(Work work) {
    QFuture<std::invoke_result_t<Work>> future = QtConcurrent::run(work);
    EXPECT_TRUE(waitUntil([&] { return future.isFinished(); }, 60000));
    return future.result();
}

const KeychainQuery probe{QStringLiteral("dev.kestrow.glimmet.test"), QStringLiteral("probe")};

// Runs inside tests/support/with-keyring.sh: a private bus with an unlocked gnome-keyring.
TEST(SecretServiceKeychain, AddCopyUpdateRemoveOnTheRealService) {
    SecretServiceKeychain keychain;
    using Status = Keychain::Status;
    EXPECT_EQ(offMain([&] { return keychain.add(probe, "one"); }), Status::success);
    // The refused add must leave the first value alone, which the copy after it confirms by still
    // reading "one".
    EXPECT_EQ(offMain([&] { return keychain.add(probe, "two"); }), Status::duplicateItem);
    EXPECT_EQ(offMain([&] {
                  QByteArray data;
                  return keychain.copy(probe, data) == Status::success ? data : QByteArray("?");
              }),
              QByteArray("one"));
    // The value starts with a zero byte and holds one that is not valid UTF-8, so it survives only
    // if secrets are kept as bytes with a length.
    EXPECT_EQ(offMain([&] { return keychain.update(probe, QByteArray("\x00\xff{}", 4)); }), Status::success);
    EXPECT_EQ(offMain([&] {
                  QByteArray data;
                  keychain.copy(probe, data);
                  return data;
              }),
              QByteArray("\x00\xff{}", 4));
    EXPECT_EQ(offMain([&] { return keychain.remove(probe); }), Status::success);
    EXPECT_EQ(offMain([&] {
                  QByteArray data;
                  return keychain.copy(probe, data);
              }),
              Status::itemNotFound);
    EXPECT_EQ(offMain([&] { return keychain.update(probe, "three"); }), Status::itemNotFound);
}

TEST(SecretServiceKeychain, RememberedPairingLivesInTheServiceAcrossInstances) {
    const Pairing first = Pairing::create(false), second = Pairing::create(false);
    {
        SecretServiceKeychain keychain;
        EXPECT_EQ(offMain([&] { return Pairing::load(keychain); }), std::nullopt);
        EXPECT_TRUE(offMain([&] { return first.save(keychain); }));
        // Saving over an existing pairing has to replace it: the load from a new instance expects
        // the second one.
        EXPECT_TRUE(offMain([&] { return second.save(keychain); }));
    }
    SecretServiceKeychain other;
    EXPECT_EQ(offMain([&] { return Pairing::load(other); }), second);
    // The work returns a dummy 0 because offMain reads future.result(), which a QFuture<void> does
    // not offer.
    offMain([&] {
        Pairing::forget(other);
        return 0;
    });
    EXPECT_EQ(offMain([&] { return Pairing::load(other); }), std::nullopt);
}

TEST(SecretServiceKeychain, OnTheMainThreadItFailsRatherThanBlock) {
    SecretServiceKeychain keychain;
    QByteArray data;
    EXPECT_EQ(keychain.copy(probe, data), Keychain::Status::failed);
    EXPECT_FALSE(Pairing::create(false).save(keychain));
}

}  // namespace
}  // namespace glimmet
