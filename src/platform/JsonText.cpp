/*
 * Appends JSON strings and numbers to a caller's byte buffer. Strings are walked one UTF-16 unit
 * at a time and written as UTF-8, with escapes for quotes, backslashes, control characters and
 * unpaired surrogates.
 */
#include "platform/JsonText.h"

#include <charconv>
#include <cmath>

namespace glimmet {

namespace {

constexpr char kHex[] = "0123456789abcdef";

void appendEscape(QByteArray& out, char16_t unit) {
    const char escape[] = {
        '\\', 'u', kHex[(unit >> 12) & 0xf], kHex[(unit >> 8) & 0xf], kHex[(unit >> 4) & 0xf], kHex[unit & 0xf]};
    out.append(escape, sizeof escape);
}

}  // namespace

void appendJsonString(QByteArray& out, const QString& text) {
    out += '"';
    const QChar* units = text.constData();
    // Counting units instead of stopping at a zero lets an embedded U+0000 come out as an escape.
    const qsizetype count = text.size();
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t c = units[i].unicode();
        if (c < 0x80) {
            switch (c) {
                case '"': out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                case '\b': out += "\\b"; break;
                case '\f': out += "\\f"; break;
                default:
                    if (c < 0x20)
                        appendEscape(out, c);
                    else
                        out += char(c);
            }
        } else if (c < 0x800) {
            // U+00E9 becomes the bytes C3 A9.
            out += char(0xc0 | (c >> 6));
            out += char(0x80 | (c & 0x3f));
        } else if (QChar::isHighSurrogate(c) && i + 1 < count && units[i + 1].isLowSurrogate()) {
            // The increment consumes the low half, so the loop does not meet it again as a lone
            // surrogate. The pair D83D DE00 is U+1F600 and becomes F0 9F 98 80.
            const char32_t code = QChar::surrogateToUcs4(c, units[++i].unicode());
            out += char(0xf0 | (code >> 18));
            out += char(0x80 | ((code >> 12) & 0x3f));
            out += char(0x80 | ((code >> 6) & 0x3f));
            out += char(0x80 | (code & 0x3f));
        } else if (QChar::isSurrogate(c)) {
            // UTF-8 cannot hold half a pair; the escape reads back as the same code unit.
            appendEscape(out, c);
        } else {
            // U+20AC becomes E2 82 AC.
            out += char(0xe0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3f));
            out += char(0x80 | (c & 0x3f));
        }
    }
    out += '"';
}

void appendJsonNumber(QByteArray& out, double value) {
    // JSON has no spelling for NaN or infinity, so both are written as 0.
    if (!std::isfinite(value)) value = 0;
    char buffer[32];
    // Without a precision, to_chars gives the shortest text that reads back as the same double,
    // whatever the locale; 32 bytes hold the longest.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr - buffer);
}

}  // namespace glimmet
