/*
 * Checks how pairings and invitations are generated, turned into JSON and back, and kept in a
 * keychain. Decoding is strict about required fields and their types but ignores key order and,
 * for a pairing, extra keys. Anything that cannot be read, from the JSON or from the keychain,
 * comes back as nullopt. An in-memory keychain with a failure switch takes the place of the
 * system's.
 */
#include "devices/session/Invitation.h"
#include "devices/session/Pairing.h"

#include "support/MemoryKeychain.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace glimmet {
namespace {

// The two forms differ in the separator, a hyphen for invitations and a space for remembered
// pairings, and in code length, 4 against 16 characters. Names and codes are random, so each form
// is tried 50 times.
TEST(Pairing, InvitationAndRememberedFormsOfNameAndCode) {
    struct Case {
        bool invitation;
        QString pattern;
    };
    for (const Case& c :
         {Case{true, QStringLiteral("^Glimmet-[0-9A-F]{4}$")}, Case{false, QStringLiteral("^Glimmet [0-9A-F]{4}$")}}) {
        for (int i = 0; i < 50; ++i) {
            const Pairing pairing = Pairing::create(c.invitation);
            EXPECT_TRUE(QRegularExpression(c.pattern).match(pairing.name).hasMatch()) << pairing.name.toStdString();
            EXPECT_EQ(pairing.code.size(), c.invitation ? 4 : 16);
            for (QChar character : pairing.code) EXPECT_TRUE(Pairing::alphabet().contains(character));
        }
    }
}

TEST(Pairing, CodesUseEveryCharacterEvenlyAndNeverTheLookalikes) {
    QHash<QChar, int> counts;
    const int pairings = 4000;  // 64,000 characters, 2,000 expected per character
    for (int i = 0; i < pairings; ++i)
        for (QChar character : Pairing::create(false).code) ++counts[character];
    for (QChar excluded : QStringLiteral("IO01")) EXPECT_EQ(counts.value(excluded), 0);
    // With about 2,000 draws expected per character, one that is missing altogether cannot be put
    // down to chance.
    EXPECT_EQ(counts.size(), 32);
    const double expected = pairings * 16.0 / 32;
    double chiSquare = 0;
    // Walks the alphabet and not the counts, so a character never drawn would still add its full
    // share. One seen 2,100 times instead of 2,000 adds 100 * 100 / 2000 = 5 to the sum.
    for (QChar character : Pairing::alphabet()) {
        const double difference = counts.value(character) - expected;
        chiSquare += difference * difference / expected;
    }
    // 31 degrees of freedom: above 61.1 happens by chance once in a thousand runs.
    EXPECT_LT(chiSquare, 61.1);
}

TEST(Pairing, JsonRoundTripAndStrictDecoding) {
    const Pairing pairing{QStringLiteral("Glimmet 1A2B"), QStringLiteral("ABCDEFGHJKLMNPQR")};
    EXPECT_EQ(Pairing::fromJsonBytes(pairing.toJsonBytes()), pairing);
    // The braces list name before code, the reverse of the JSON, so this also catches the two
    // being swapped.
    EXPECT_EQ(Pairing::fromJsonBytes(R"({"code":"X","name":"Y","extra":1})"), (Pairing{"Y", "X"}));
    for (const char* bad : {R"({"name":"Y"})", R"({"code":"X"})", R"({"name":"Y","code":7})", R"([])", "not json", ""})
        EXPECT_EQ(Pairing::fromJsonBytes(bad), std::nullopt) << bad;
}

// A port has to be a whole JSON number that fits 16 bits: 65535 passes, while 65536, -1, 1.5 and
// the string "52011" are refused. A missing host or an incomplete pairing spoils the whole
// invitation.
TEST(Invitation, DecodesInAnyKeyOrderAndRefusesABadPort) {
    const Invitation invitation{{QStringLiteral("Glimmet-9F3C"), QStringLiteral("K7Q2")}, "studio.local", 52011};
    EXPECT_EQ(Invitation::fromJsonBytes(invitation.toJsonBytes()), invitation);
    EXPECT_EQ(Invitation::fromJsonBytes(
                  R"({"port":52011,"host":"studio.local","pairing":{"code":"K7Q2","name":"Glimmet-9F3C"}})"),
              invitation);
    for (const char* bad : {
             R"({"port":65536,"host":"h","pairing":{"code":"K","name":"N"}})",
             R"({"port":"52011","host":"h","pairing":{"code":"K","name":"N"}})",
             R"({"port":-1,"host":"h","pairing":{"code":"K","name":"N"}})",
             R"({"port":1.5,"host":"h","pairing":{"code":"K","name":"N"}})",
             R"({"host":"h","pairing":{"code":"K","name":"N"}})",
             R"({"port":1,"pairing":{"code":"K","name":"N"}})",
             R"({"port":1,"host":"h","pairing":{"name":"N"}})",
         })
        EXPECT_EQ(Invitation::fromJsonBytes(bad), std::nullopt) << bad;
    EXPECT_EQ(Invitation::fromJsonBytes(R"({"port":65535,"host":"h","pairing":{"code":"K","name":"N"}})")->port, 65535);
}

TEST(RememberedPairing, SaveTwiceReplacesAndLoadReturnsTheSecond) {
    MemoryKeychain keychain;
    const Pairing first = Pairing::create(false), second = Pairing::create(false);
    EXPECT_TRUE(first.save(keychain));
    EXPECT_TRUE(second.save(keychain));
    // Saving under the same query replaces the item, so two saves leave one entry and load has no
    // choice to make.
    EXPECT_EQ(keychain.size(), 1);
    EXPECT_EQ(Pairing::load(keychain), second);
    EXPECT_EQ(Pairing::forget(keychain), Keychain::Status::success);
    EXPECT_EQ(Pairing::load(keychain), std::nullopt);
    EXPECT_EQ(Pairing::forget(keychain), Keychain::Status::itemNotFound);
}

TEST(RememberedPairing, MissingMalformedOrUnreachableMeansNone) {
    MemoryKeychain keychain;
    EXPECT_EQ(Pairing::load(keychain), std::nullopt);
    // Stored directly under the pairing's own query, past save(), because save() would not write
    // an item without a code.
    keychain.put(Pairing::query(), R"({"name":"Glimmet 1A2B"})");
    EXPECT_EQ(Pairing::load(keychain), std::nullopt);
    keychain.failing = true;
    EXPECT_FALSE(Pairing::create(false).save(keychain));
    EXPECT_EQ(Pairing::load(keychain), std::nullopt);
}

// Both strings are the key under which the pairing is looked up; after changing either, entries
// saved before would no longer be found.
TEST(RememberedPairing, TheItemIsTheAppsCompanionEntry) {
    EXPECT_EQ(Pairing::query(), (KeychainQuery{QStringLiteral("dev.kestrow.glimmet"), QStringLiteral("companion")}));
}

}  // namespace
}  // namespace glimmet
