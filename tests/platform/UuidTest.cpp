#include "platform/Uuid.h"

#include <gtest/gtest.h>

using namespace glimmet;

TEST(Uuid, CanonicalTextIsUpperCaseWithoutBraces) {
    const QUuid id = QUuid::fromString(QStringLiteral("{6f9619ff-8b86-d011-b42d-00cf4fc964ff}"));
    EXPECT_EQ(uuidText(id), QStringLiteral("6F9619FF-8B86-D011-B42D-00CF4FC964FF"));
}

TEST(Uuid, ParsesEitherCaseAndRefusesOtherForms) {
    EXPECT_TRUE(parseUuid(QStringLiteral("6f9619ff-8b86-d011-b42d-00cf4fc964ff")));
    EXPECT_TRUE(parseUuid(QStringLiteral("6F9619FF-8B86-D011-B42D-00CF4FC964FF")));
    for (const char* bad : {"", "{6F9619FF-8B86-D011-B42D-00CF4FC964FF}", "6F9619FF8B86D011B42D00CF4FC964FF",
                            "6F9619FF-8B86-D011-B42D-00CF4FC964FG", "6F9619FF-8B86-D011-B42D_00CF4FC964FF",
                            " 6F9619FF-8B86-D011-B42D-00CF4FC964F"}) {
        EXPECT_FALSE(parseUuid(QString::fromLatin1(bad))) << bad;
    }
    const auto nil = parseUuid(QStringLiteral("00000000-0000-0000-0000-000000000000"));
    ASSERT_TRUE(nil);
    EXPECT_TRUE(nil->isNull());
}

TEST(Uuid, OnlyAsciiHexDigitsStandWhereADigitBelongs) {
    // Every UTF-16 code unit, at the first, a middle and the last digit: other scripts' digits and letters,
    // characters whose low byte is a hex digit and lone surrogates are all refused.
    const QString good = QStringLiteral("6F9619FF-8B86-D011-B42D-00CF4FC964FF");
    for (const int at : {0, 9, 35}) {
        QString accepted;
        for (int unit = 0; unit <= 0xFFFF; ++unit) {
            QString text = good;
            text[at] = QChar(static_cast<char16_t>(unit));
            if (parseUuid(text)) accepted.append(QChar(static_cast<char16_t>(unit)));
        }
        EXPECT_EQ(accepted, QStringLiteral("0123456789ABCDEFabcdef")) << "at " << at;
    }
}
