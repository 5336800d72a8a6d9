/*
 * Pins the five-byte frame header, one byte of kind and a big-endian 32-bit payload length, in
 * both directions: encode against literal bytes, and parseHeader against a table of kinds and
 * lengths.
 */
#include "devices/session/SessionFrame.h"

#include <gtest/gtest.h>

#include <QtEndian>

namespace glimmet {
namespace {

// Takes the kind as a plain number so that refused kinds can be written too; header(17, 2) gives
// 11 00 00 00 02.
QByteArray header(quint8 kind, quint32 length) {
    QByteArray bytes(5, '\0');
    bytes[0] = static_cast<char>(kind);
    qToBigEndian(length, bytes.data() + 1);
    return bytes;
}

TEST(SessionFrame, EncodesKindLengthAndPayload) {
    EXPECT_EQ(sessionframe::encode(Message::requestPreview, {}), QByteArray::fromHex("0b00000000"));
    EXPECT_EQ(sessionframe::encode(Message::remember, "{}"), QByteArray::fromHex("11000000027b7d"));
}

struct HeaderCase {
    quint8 kind;
    quint32 length;
    bool valid;
};

class SessionFrameHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(SessionFrameHeader, AppliesTheKindsLengthRule) {
    const HeaderCase c = GetParam();
    const std::optional<sessionframe::Header> parsed = sessionframe::parseHeader(header(c.kind, c.length).constData());
    EXPECT_EQ(parsed.has_value(), c.valid) << int(c.kind) << " " << c.length;
    if (parsed) {
        EXPECT_EQ(static_cast<quint8>(parsed->kind), c.kind);
        EXPECT_EQ(parsed->length, c.length);
    }
}

// Limits come in pairs, the last length allowed and the first refused: 0x100008 and 0x100009 for
// kind 12, 512 and 513 for kind 17. Kinds 6, 12, 14 and 17 also refuse an empty payload, while
// kind 0 refuses anything but an empty one. Kinds 7, 18 and 255 fail even with length 0.
INSTANTIATE_TEST_SUITE_P(Rules, SessionFrameHeader,
                         ::testing::Values(HeaderCase{0, 0, true}, HeaderCase{0, 1, false}, HeaderCase{7, 0, false},
                                           HeaderCase{18, 0, false}, HeaderCase{255, 0, false}, HeaderCase{8, 0, true},
                                           HeaderCase{13, 0, true}, HeaderCase{15, 0x4000001, false},
                                           HeaderCase{12, 0, false}, HeaderCase{12, 1, true},
                                           HeaderCase{12, 0x100008, true}, HeaderCase{12, 0x100009, false},
                                           HeaderCase{14, 0, false}, HeaderCase{14, 0x100000, true},
                                           HeaderCase{14, 0x100001, false}, HeaderCase{17, 0, false},
                                           HeaderCase{17, 512, true}, HeaderCase{17, 513, false},
                                           HeaderCase{6, 0, false}, HeaderCase{6, 0x4000000, true},
                                           HeaderCase{6, 0x4000001, false}, HeaderCase{6, 0xFFFFFFFF, false}));

}  // namespace
}  // namespace glimmet
