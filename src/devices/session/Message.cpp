/*
 * Maps raw bytes to message kinds, and kinds to their names.
 */
#include "devices/session/Message.h"

namespace glimmet {

std::optional<Message> messageFromRaw(std::uint8_t raw) {
    // The cast below would accept any byte, so this test alone keeps undefined kinds out: 12 gives
    // previewFrame, while 7 and 18 give nothing. A kind added above 17 needs this bound raised as
    // well.
    if (raw == 7 || raw > 17) return std::nullopt;
    return static_cast<Message>(raw);
}

QString messageName(Message kind) {
    // With no default label, a compiler can warn when a new kind lacks a name.
    switch (kind) {
        case Message::ready: return QStringLiteral("ready");
        case Message::record: return QStringLiteral("record");
        case Message::recording: return QStringLiteral("recording");
        case Message::stop: return QStringLiteral("stop");
        case Message::finishing: return QStringLiteral("finishing");
        case Message::screenshot: return QStringLiteral("screenshot");
        case Message::image: return QStringLiteral("image");
        case Message::end: return QStringLiteral("end");
        case Message::failed: return QStringLiteral("failed");
        case Message::received: return QStringLiteral("received");
        case Message::requestPreview: return QStringLiteral("requestPreview");
        case Message::previewFrame: return QStringLiteral("previewFrame");
        case Message::previewUnavailable: return QStringLiteral("previewUnavailable");
        case Message::moviePart: return QStringLiteral("moviePart");
        case Message::nextPart: return QStringLiteral("nextPart");
        case Message::movieEnd: return QStringLiteral("movieEnd");
        case Message::remember: return QStringLiteral("remember");
    }
    // Reached only by a value that matches no enumerator.
    return QString();
}

}  // namespace glimmet
