/*
 * Builds outgoing frames and judges incoming headers, so a length from the peer is checked before
 * its payload is read or space is reserved for it.
 */
#include "devices/session/SessionFrame.h"

#include <QtEndian>

namespace glimmet::sessionframe {

QByteArray encode(Message kind, const QByteArray& payload) {
    QByteArray frame;
    frame.reserve(payload.size() + headerSize);
    frame.append(static_cast<char>(kind));
    char length[4];
    // The cast cannot cut the length short for callers that hold to maxPayload; 300 bytes become
    // 00 00 01 2C.
    qToBigEndian(static_cast<std::uint32_t>(payload.size()), length);
    frame.append(length, 4);
    frame.append(payload);
    return frame;
}

std::optional<Header> parseHeader(const char* bytes) {
    const auto raw = static_cast<std::uint8_t>(bytes[0]);
    const std::uint32_t length = qFromBigEndian<std::uint32_t>(bytes + 1);
    const std::optional<Message> kind = messageFromRaw(raw);
    if (!kind) return std::nullopt;
    // Zero breaks the rule too for kinds that carry a payload: previewFrame passes with 1 to
    // 1048584 bytes.
    auto within = [length](std::uint32_t limit) { return length >= 1 && length <= limit; };
    bool valid = false;
    switch (*kind) {
        case Message::previewFrame: valid = within(maxPreviewFrame); break;
        case Message::moviePart: valid = within(maxMoviePart); break;
        case Message::remember: valid = within(maxRemember); break;
        case Message::image: valid = within(maxPayload); break;
        // A kind not listed above must come bare.
        default: valid = length == 0; break;
    }
    if (!valid) return std::nullopt;
    return Header{*kind, length};
}

}  // namespace glimmet::sessionframe
