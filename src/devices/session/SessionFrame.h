#pragma once

#include "devices/session/Message.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

namespace glimmet {

// Frame layout, both directions: 1-byte kind, 4-byte big-endian payload length, payload.
namespace sessionframe {

inline constexpr int headerSize = 5;
// The one limit a sender knows, for every kind; also the largest screenshot accepted.
inline constexpr std::uint32_t maxPayload = 0x4000000;
inline constexpr std::uint32_t maxPreviewFrame = 0x100008;
inline constexpr std::uint32_t maxMoviePart = 0x100000;
inline constexpr std::uint32_t maxRemember = 512;

struct Header {
    Message kind;
    std::uint32_t length;

    bool operator==(const Header&) const = default;
};

// The whole frame, built in one buffer of its final size.
QByteArray encode(Message kind, const QByteArray& payload);

// Reads exactly five header bytes and applies the per-kind length rule of the receiving side;
// nothing when the header names no kind or breaks its kind's rule.
std::optional<Header> parseHeader(const char* bytes);

}  // namespace sessionframe
}  // namespace glimmet
