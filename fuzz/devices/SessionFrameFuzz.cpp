// Session frames as the stream brings them: each header either names a kind and a length its kind
// allows, or is refused; a frame that is read encodes back to the very bytes it came from.

#include "devices/session/SessionFrame.h"

#include "support/Fuzz.h"

#include <cstring>

using namespace glimmet;
using namespace glimmet::fuzz;

namespace {

std::uint32_t limitOf(Message kind) {
    switch (kind) {
        case Message::previewFrame: return sessionframe::maxPreviewFrame;
        case Message::moviePart: return sessionframe::maxMoviePart;
        case Message::remember: return sessionframe::maxRemember;
        case Message::image: return sessionframe::maxPayload;
        default: return 0;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = bytesOf(data, size);
    qsizetype at = 0;
    while (bytes.size() - at >= sessionframe::headerSize) {
        const char* header = bytes.constData() + at;
        const auto parsed = sessionframe::parseHeader(header);
        const auto kind = messageFromRaw(static_cast<std::uint8_t>(header[0]));
        if (!parsed) {
            // Refused only for an unknown kind or a length outside the kind's rule.
            if (kind) {
                std::uint32_t length = 0;
                for (int i = 1; i < sessionframe::headerSize; ++i)
                    length = (length << 8) | static_cast<std::uint8_t>(header[i]);
                const std::uint32_t limit = limitOf(*kind);
                FUZZ_CHECK(limit == 0 ? length != 0 : (length == 0 || length > limit));
            }
            break;
        }
        FUZZ_CHECK(kind && *kind == parsed->kind);
        const std::uint32_t limit = limitOf(parsed->kind);
        FUZZ_CHECK(limit == 0 ? parsed->length == 0 : (parsed->length >= 1 && parsed->length <= limit));
        FUZZ_CHECK(static_cast<std::uint8_t>(parsed->kind) == static_cast<std::uint8_t>(header[0]));
        FUZZ_CHECK(!messageName(parsed->kind).isEmpty());

        // The stream waits for a payload that has not all come yet.
        const qsizetype payloadAt = at + sessionframe::headerSize;
        if (bytes.size() - payloadAt < static_cast<qsizetype>(parsed->length)) break;
        const QByteArray payload = bytes.mid(payloadAt, parsed->length);
        const QByteArray frame = sessionframe::encode(parsed->kind, payload);
        FUZZ_CHECK(frame.size() == sessionframe::headerSize + payload.size());
        FUZZ_CHECK(std::memcmp(frame.constData(), header, static_cast<std::size_t>(frame.size())) == 0);
        const auto again = sessionframe::parseHeader(frame.constData());
        FUZZ_CHECK(again && *again == *parsed);
        at = payloadAt + parsed->length;
    }
    return 0;
}
