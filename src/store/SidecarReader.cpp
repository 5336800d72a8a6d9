/*
 * Parses a sidecar's JSON in one forward pass straight into a ClipTimeline, without building a
 * document tree. The methods that read a value start at m_at and return false when the text itself
 * is malformed, which ends the whole read. A well-formed value of the wrong kind is skipped and
 * noted in a `wrong` text instead, so read can tell broken JSON from unusable content. members and
 * elements walk the nesting and call back for the values, and a callback has to consume exactly
 * one value.
 */
#include "store/SidecarReader.h"

#include "platform/Uuid.h"

#include <charconv>
#include <cstdint>
#include <string_view>

namespace glimmet {

namespace {

// As deep as a JSON parser lets documents nest.
constexpr int kDeepest = 1024;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Keeps pointers into the bytes and copies nothing, so the array has to stay alive and unchanged
// while the reader is in use.
SidecarReader::SidecarReader(const QByteArray& bytes)
    : m_at(bytes.constData()), m_end(bytes.constData() + bytes.size()) {}

void SidecarReader::skipSpace() {
    while (m_at < m_end && (*m_at == ' ' || *m_at == '\t' || *m_at == '\n' || *m_at == '\r')) ++m_at;
}

bool SidecarReader::take(char c) {
    if (m_at < m_end && *m_at == c) {
        ++m_at;
        return true;
    }
    return false;
}

// Moves on only when the whole word matches. What follows is not checked here: in `nullx` the
// caller stumbles over the x when it looks for a comma, a bracket or the end.
bool SidecarReader::literal(std::string_view word) {
    if (size_t(m_end - m_at) < word.size() || std::string_view(m_at, word.size()) != word) return false;
    m_at += word.size();
    return true;
}

// A peek at one letter is enough to choose, as no other JSON value starts with n; literal("null")
// then checks the rest.
bool SidecarReader::isNull() const { return m_at < m_end && *m_at == 'n'; }

bool SidecarReader::isNumber() const { return m_at < m_end && (*m_at == '-' || *m_at == '.' || isDigit(*m_at)); }

// The numbers a JSON parser takes: also "1." and ".5", but no leading zero before more digits, no "+",
// and nothing a double cannot hold (too large or too small both fail).
bool SidecarReader::number(double& out) {
    const char* begin = m_at;
    take('-');
    const auto digits = [this] {
        const char* from = m_at;
        while (m_at < m_end && isDigit(*m_at)) ++m_at;
        return m_at - from;
    };
    // After a leading zero no more digits are taken, so `012` reads as 0 and the caller then
    // refuses the 1 that follows.
    qsizetype count = take('0') ? 1 : digits();
    bool integral = true;
    if (take('.')) {
        integral = false;
        count += digits();
    }
    // Digits on either side of the point count together, which lets `1.` and `.5` through but
    // stops a lone `-` or `.`.
    if (count == 0) return false;
    if (m_at < m_end && (*m_at == 'e' || *m_at == 'E')) {
        integral = false;
        ++m_at;
        // One sign at most: after a plus the minus is not tried, so `1e+-5` finds no digits and
        // fails.
        if (!take('+')) take('-');
        if (digits() == 0) return false;
    }
    // Whole numbers that fit 64 bits are read as integers first, as a JSON parser keeps them.
    if (integral) {
        std::int64_t whole = 0;
        const auto [end, error] = std::from_chars(begin, m_at, whole);
        if (error == std::errc() && end == m_at) {
            out = double(whole);
            return true;
        }
    }
    // Fractions, exponents and whole numbers too large for 64 bits come here. `1e400` is out of
    // range and fails.
    const auto [end, error] = std::from_chars(begin, m_at, out);
    return error == std::errc() && end == m_at;
}

// Decodes a string; `raw` is set instead of `decoded` when it holds neither escapes nor other than
// ASCII, which is every key the app writes.
bool SidecarReader::string(QString* decoded, std::string_view* raw) {
    if (!take('"')) return false;
    const char* begin = m_at;
    while (m_at < m_end) {
        const unsigned char c = static_cast<unsigned char>(*m_at);
        if (c == '"' || c == '\\' || c >= 0x80) break;
        ++m_at;
    }
    // The quick way out: plain ASCII up to the closing quote, where `raw` can point straight into
    // the input.
    if (m_at < m_end && *m_at == '"') {
        if (raw) *raw = std::string_view(begin, size_t(m_at - begin));
        if (decoded) *decoded = QString::fromLatin1(begin, m_at - begin);
        ++m_at;
        return true;
    }
    // The slow way keeps the ASCII already passed and goes on from the first escape or non-ASCII
    // byte.
    QString text = QString::fromLatin1(begin, m_at - begin);
    while (m_at < m_end) {
        const unsigned char c = static_cast<unsigned char>(*m_at);
        if (c == '"') {
            ++m_at;
            if (raw) {
                // `raw` now points into m_keyBuffer, which the next such key overwrites. Callbacks
                // therefore compare their key before they read the value, which may hold keys of
                // its own.
                m_keyBuffer = text.toStdString();
                *raw = m_keyBuffer;
            }
            if (decoded) *decoded = std::move(text);
            return true;
        }
        if (c == '\\') {
            if (++m_at >= m_end) return false;
            const char e = *m_at++;
            switch (e) {
                case '"': text.append(u'"'); break;
                case '\\': text.append(u'\\'); break;
                case '/': text.append(u'/'); break;
                case 'b': text.append(u'\b'); break;
                case 'f': text.append(u'\f'); break;
                case 'n': text.append(u'\n'); break;
                case 'r': text.append(u'\r'); break;
                case 't': text.append(u'\t'); break;
                case 'u': {
                    if (m_end - m_at < 4) return false;
                    // Four hex digits build one unit: `00e9` gives 14 * 16 + 9 = 233.
                    int unit = 0;
                    for (int i = 0; i < 4; ++i) {
                        const int h = hexValue(m_at[i]);
                        if (h < 0) return false;
                        unit = unit * 16 + h;
                    }
                    m_at += 4;
                    // Appended as a bare UTF-16 unit. A character beyond U+FFFF is written as two
                    // escapes, and its halves form the pair by being appended in turn.
                    text.append(QChar(char16_t(unit)));
                    break;
                }
                default:
                    // Any other escaped character stands for itself.
                    if (static_cast<unsigned char>(e) >= 0x80) return false;
                    text.append(QChar(char16_t(e)));
            }
            continue;
        }
        if (c < 0x80) {
            text.append(QChar(char16_t(c)));
            ++m_at;
            continue;
        }
        // One UTF-8 sequence, refused when overlong, a surrogate or beyond U+10FFFF.
        const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
        // A length of 0 means a continuation byte where a sequence should start. The last test
        // keeps the loop below from reading past the end.
        if (length == 0 || c > 0xF4 || m_end - m_at < length) return false;
        // The shift leaves the lead byte's payload: 5 bits for two bytes, 4 for three, 3 for four.
        // C3 A9 gives 3, then 3 * 64 + 41 = 233.
        char32_t code = c & (0x7F >> length);
        for (int i = 1; i < length; ++i) {
            const unsigned char next = static_cast<unsigned char>(m_at[i]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // The smallest code each length may carry, indexed by length. C0 80 decodes to 0, below
        // 0x80, and is refused as overlong.
        static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        text.append(QString::fromUcs4(&code, 1));
        m_at += length;
    }
    // The input ended before the closing quote.
    return false;
}

// Reads an object and calls `member` with the key once m_at stands on the value's first byte.
// Repeated keys are passed on as they come, so what the last one does is up to the callback.
// Objects and arrays share one depth count, which bounds the recursion; it is lowered on success
// alone, since a failure ends the read.
template <typename Member>
bool SidecarReader::members(Member member) {
    if (!take('{') || ++m_depth > kDeepest) return false;
    skipSpace();
    if (!take('}')) {
        for (;;) {
            skipSpace();
            std::string_view key;
            if (!string(nullptr, &key)) return false;
            skipSpace();
            if (!take(':')) return false;
            skipSpace();
            if (!member(key)) return false;
            skipSpace();
            // Another key has to follow a comma, so `{"a":1,}` fails at the string above.
            if (take(',')) continue;
            if (take('}')) break;
            return false;
        }
    }
    --m_depth;
    return true;
}

// The same contract as members, for an array. The callback gets no index; a caller that needs one
// counts for itself.
template <typename Element>
bool SidecarReader::elements(Element element) {
    if (!take('[') || ++m_depth > kDeepest) return false;
    skipSpace();
    if (!take(']')) {
        for (;;) {
            skipSpace();
            if (!element()) return false;
            skipSpace();
            if (take(',')) continue;
            if (take(']')) break;
            return false;
        }
    }
    --m_depth;
    return true;
}

// Moves past one value of any kind and checks it on the way, so broken JSON under an ignored key
// still fails the read. Whatever starts like no other kind goes to number, which refuses it if it
// is none.
bool SidecarReader::skipValue() {
    if (m_at >= m_end) return false;
    switch (*m_at) {
        case '{': return members([this](std::string_view) { return skipValue(); });
        case '[': return elements([this] { return skipValue(); });
        case '"': return string(nullptr, nullptr);
        case 't': return literal("true");
        case 'f': return literal("false");
        case 'n': return literal("null");
        default: {
            double ignored = 0;
            return number(ignored);
        }
    }
}

// Three outcomes return true: a number sets `out`, a permitted null leaves it empty, and anything
// else well formed leaves it empty with `wrong` set. Both results are reset first, so the last of
// several equal keys decides.
bool SidecarReader::numberOrWrong(std::optional<double>& out, bool nullable, bool& wrong) {
    out.reset();
    wrong = false;
    if (isNumber()) {
        double value = 0;
        if (!number(value)) return false;
        out = value;
        return true;
    }
    if (nullable && isNull()) return literal("null");
    wrong = true;
    return skipValue();
}

bool SidecarReader::point(QPointF& out, const char*& wrong) {
    if (m_at >= m_end || *m_at != '[') {
        wrong = "a sample has no point";
        return skipValue();
    }
    int count = 0;
    bool notNumber = false;
    double xy[2] = {0, 0};
    const bool ok = elements([&] {
        // Counted before the element is looked at, so one of the wrong kind still takes its place.
        const int index = count++;
        // Further elements are checked but ignored: `[0.1, 0.2, 9]` is the point (0.1, 0.2).
        if (index >= 2) return skipValue();
        if (!isNumber()) {
            notNumber = true;
            return skipValue();
        }
        return number(xy[index]);
    });
    // Too few comes before the wrong kind: `["a"]` is reported as having fewer than two numbers.
    if (count < 2)
        wrong = "a point has fewer than two numbers";
    else if (notNumber)
        wrong = "a point is not two numbers";
    out = QPointF(xy[0], xy[1]);
    return ok;
}

bool SidecarReader::sample(ClipTimeline::Sample& out, const char*& wrong) {
    if (m_at >= m_end || *m_at != '{') {
        wrong = "a sample is not an object";
        return skipValue();
    }
    // Starts as the complaint for a missing key. Meeting the key clears it, and point sets it
    // again if the value will not do.
    const char* pointWrong = "a sample has no point";
    std::optional<double> time;
    bool timeWrong = false;
    const bool ok = members([&](std::string_view key) {
        if (key == "point") {
            pointWrong = nullptr;
            return point(out.point, pointWrong);
        }
        // A time of the wrong kind leaves `time` empty, so below it is reported just like a
        // missing one.
        if (key == "time") return numberOrWrong(time, false, timeWrong);
        return skipValue();
    });
    if (pointWrong)
        wrong = pointWrong;
    else if (!time)
        wrong = "a sample has no time";
    // The 0 is a filler: a sample with a complaint is dropped by mark.
    out.time = time.value_or(0);
    return ok;
}

bool SidecarReader::mark(ClipTimeline::Mark& out, const char*& wrong) {
    if (m_at >= m_end || *m_at != '{') {
        wrong = "a mark is not an object";
        return skipValue();
    }
    const char* samplesWrong = "a mark has no samples";
    bool endWrong = false;
    const bool ok = members([&](std::string_view key) {
        if (key == "samples") {
            // A repeated key starts over instead of adding to the earlier samples.
            out.samples.clear();
            if (m_at >= m_end || *m_at != '[') {
                samplesWrong = "a mark has no samples";
                return skipValue();
            }
            samplesWrong = nullptr;
            return elements([&] {
                ClipTimeline::Sample s;
                const char* w = nullptr;
                if (!sample(s, w)) return false;
                // After the first bad sample the rest are still parsed, to get past them, but they
                // are neither kept nor able to replace the first complaint.
                if (!samplesWrong) {
                    if (w)
                        samplesWrong = w;
                    else
                        out.samples.append(s);
                }
                return true;
            });
        }
        // null is allowed here and leaves the end empty.
        if (key == "end") return numberOrWrong(out.end, true, endWrong);
        return skipValue();
    });
    if (samplesWrong)
        wrong = samplesWrong;
    else if (endWrong)
        wrong = "a time is not a number";
    return ok;
}

bool SidecarReader::hold(ClipTimeline::Hold& out, const char*& wrong) {
    if (m_at >= m_end || *m_at != '{') {
        wrong = "a hold is not an object";
        return skipValue();
    }
    std::optional<double> at, duration;
    bool atWrong = false, durationWrong = false;
    const bool ok = members([&](std::string_view key) {
        if (key == "at") return numberOrWrong(at, false, atWrong);
        if (key == "duration") return numberOrWrong(duration, false, durationWrong);
        return skipValue();
    });
    // Both numbers are required, and null or another kind counts as missing.
    if (!at)
        wrong = "a hold has no start";
    else if (!duration)
        wrong = "a hold has no duration";
    out = {at.value_or(0), duration.value_or(0)};
    return ok;
}

bool SidecarReader::voice(ClipTimeline::Voice& out, const char*& wrong) {
    if (m_at >= m_end || *m_at != '{') {
        wrong = "a voice segment is not an object";
        return skipValue();
    }
    std::optional<double> start;
    bool startWrong = false, hasFile = false;
    const bool ok = members([&](std::string_view key) {
        if (key == "start") return numberOrWrong(start, false, startWrong);
        if (key == "file") {
            // Set afresh at each `file` key, so a later one that is not a string takes back an
            // earlier good one.
            hasFile = m_at < m_end && *m_at == '"';
            return hasFile ? string(&out.file, nullptr) : skipValue();
        }
        return skipValue();
    });
    if (!start)
        wrong = "a voice segment has no start";
    else if (!hasFile)
        wrong = "a voice segment has no file";
    out.start = start.value_or(0);
    return ok;
}

// Fills a field from an array, reading items through the member function passed as `element`. The
// field is reset first, so a repeated key replaces the earlier list and its complaint.
template <typename T, typename Element>
bool SidecarReader::list(Field<QList<T>>& field, bool nullable, const char* notAList, Element element) {
    field = {};
    field.seen = true;
    // Seen, without a complaint and without a value; an empty array gets an empty list instead.
    if (nullable && isNull()) return literal("null");
    if (m_at >= m_end || *m_at != '[') {
        field.wrong = notAList;
        return skipValue();
    }
    field.value = QList<T>{};
    return elements([&] {
        T item;
        const char* wrong = nullptr;
        if (!(this->*element)(item, wrong)) return false;
        // The first complaint stands for the whole list, and later items are read just to reach
        // its end.
        if (!field.wrong) {
            if (wrong)
                field.wrong = wrong;
            else
                field.value->append(std::move(item));
        }
        return true;
    });
}

// A null and an absent key both end up as no value; another kind of value leaves a complaint for
// read to report.
bool SidecarReader::optionalTime(Field<double>& field) {
    field = {};
    field.seen = true;
    bool wrong = false;
    if (!numberOrWrong(field.value, true, wrong)) return false;
    if (wrong) field.wrong = "a time is not a number";
    return true;
}

std::optional<ClipTimeline> SidecarReader::read() {
    // A byte order mark is not part of the document.
    if (m_end - m_at >= 3 && std::string_view(m_at, 3) == "\xEF\xBB\xBF") m_at += 3;
    skipSpace();
    const auto fail = [this](const char* why) {
        m_why = QString::fromUtf8(why);
        return std::nullopt;
    };
    const auto atEnd = [this] {
        skipSpace();
        return m_at == m_end;
    };
    if (m_at >= m_end || *m_at != '{') {
        // A complete value of another kind, such as `[1]`, is not an object, while `[1` is not
        // JSON at all.
        if (skipValue() && atEnd()) return fail("not an object");
        return fail("not JSON");
    }

    Field<double> trimStart, trimEnd, liveDuration;
    Field<QList<ClipTimeline::Hold>> holds, freezes;
    Field<QList<ClipTimeline::Mark>> marks;
    Field<QList<ClipTimeline::Voice>> voice;
    Field<QUuid> revision;
    const bool ok = members([&](std::string_view key) {
        if (key == "trimStart") return optionalTime(trimStart);
        if (key == "trimEnd") return optionalTime(trimEnd);
        if (key == "liveDuration") return optionalTime(liveDuration);
        if (key == "holds") return list(holds, true, "holds are not a list", &SidecarReader::hold);
        if (key == "freezes") return list(freezes, true, "holds are not a list", &SidecarReader::hold);
        if (key == "marks") return list(marks, false, "there are no marks", &SidecarReader::mark);
        if (key == "voice") return list(voice, false, "there is no voice list", &SidecarReader::voice);
        if (key == "revision") {
            revision = {};
            revision.seen = true;
            if (isNull()) return literal("null");
            QString text;
            if (m_at < m_end && *m_at == '"') {
                if (!string(&text, nullptr)) return false;
                revision.value = parseUuid(text);
            } else if (!skipValue()) {
                return false;
            }
            // Text that does not parse as a UUID and values of another kind both arrive here
            // without a value.
            if (!revision.value) revision.wrong = "the revision is not a UUID";
            return true;
        }
        // Unknown keys are passed over, so a sidecar holding more than this still reads.
        return skipValue();
    });
    // Syntax comes before content: complaints gathered so far are dropped when the text breaks off
    // or more follows the closing brace.
    if (!ok || !atEnd()) return fail("not JSON");

    // The first complaint in this fixed order is reported, whatever the order of the keys in the
    // text.
    for (const char* wrong : {trimStart.wrong, trimEnd.wrong, holds.wrong, freezes.wrong, liveDuration.wrong,
                              revision.wrong, marks.wrong, voice.wrong})
        if (wrong) return fail(wrong);
    // Marks and voice have to be present, even if empty; the other fields may be left out.
    if (!marks.seen) return fail("there are no marks");
    if (!voice.seen) return fail("there is no voice list");
    ClipTimeline t;
    t.trimStart = trimStart.value;
    t.trimEnd = trimEnd.value;
    t.holds = std::move(holds.value);
    t.freezes = std::move(freezes.value);
    t.liveDuration = liveDuration.value;
    t.revision = revision.value;
    // Both hold a value by now: list is called for them without allowing null, so a seen field
    // with no complaint has its list.
    t.marks = std::move(*marks.value);
    t.voice = std::move(*voice.value);
    return t;
}

}  // namespace glimmet
