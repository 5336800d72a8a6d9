/*
 * Makes shortcut chords from key-downs and from stored JSON, and writes them back as JSON. Both
 * ways in return nothing rather than a half-filled chord, and both insist on control, option or
 * command, so shift alone never makes one. The label is built along with the mask on a key-down,
 * but taken as stored when read from JSON.
 */
#include "studio/Chord.h"

#include "platform/PlatformText.h"
#include "platform/Screens.h"
#include "studio/KeyPress.h"

#include <QJsonValue>

#include <cmath>

namespace glimmet {

QString Chord::shownLabel() const { return platformText(label); }

std::optional<Chord> Chord::fromKeyPress(const KeyPress& press) {
    if (!(press.modifiers & (kModifierControl | kModifierOption | kModifierCommand))) return std::nullopt;
    const QString& text = press.charactersIgnoringModifiers;
    // One character, counted as the user sees it (a surrogate pair is one letter).
    if (text.isEmpty() || text.size() > 2 || (text.size() == 2 && !text.at(0).isHighSurrogate())) return std::nullopt;
    // toUcs4 joins a surrogate pair, so the letter and number tests below see the whole character
    // and not its first half.
    const char32_t c = text.toUcs4().value(0);
    const bool space = c == U' ';
    if (!space && !QChar::isLetter(c) && !QChar::isNumber(c)) return std::nullopt;

    Chord chord;
    // A new Chord starts as Option+Space, and the loop below only adds. Without this reset,
    // Command+K would get the mask 0x900 instead of 0x100, and a label that still begins with the
    // default's.
    chord.carbon = 0;
    chord.label.clear();
    // The display order of the modifiers.
    static const struct {
        unsigned held;
        const char16_t* symbol;
        unsigned mask;
    } order[] = {{kModifierControl, u"⌃", kControl},
                 {kModifierOption, u"⌥", kOption},
                 {kModifierShift, u"⇧", kShift},
                 {kModifierCommand, u"⌘", kCommand}};
    // Control+Shift+K, for example, gives the mask 0x1200 and the label "⌃⇧K", whatever order the
    // keys went down in.
    for (const auto& modifier : order) {
        if (!(press.modifiers & modifier.held)) continue;
        chord.label += QString::fromUtf16(modifier.symbol);
        chord.carbon |= modifier.mask;
    }
    chord.label += space ? QStringLiteral("Space") : text.toUpper();
    // A negative key code becomes 0 instead of wrapping round to a huge unsigned number.
    chord.key = static_cast<unsigned>(std::max(press.keyCode, 0));
    return chord;
}

QJsonObject Chord::toJson() const {
    // A double holds every 32-bit unsigned value exactly, so the numbers survive the round trip.
    return QJsonObject{{QStringLiteral("key"), static_cast<double>(key)},
                       {QStringLiteral("carbon"), static_cast<double>(carbon)},
                       {QStringLiteral("label"), label}};
}

namespace {

std::optional<unsigned> unsignedValue(const QJsonValue& value) {
    if (!value.isDouble()) return std::nullopt;
    const double number = value.toDouble();
    // The range is checked before the cast because converting an out-of-range double to unsigned
    // is undefined. A fraction such as 1.5 fails the floor comparison, and so does NaN.
    if (number < 0 || number > 4294967295.0 || std::floor(number) != number) return std::nullopt;
    return static_cast<unsigned>(number);
}

}  // namespace

std::optional<Chord> Chord::fromJson(const QJsonValue& json) {
    if (!json.isObject()) return std::nullopt;
    const QJsonObject object = json.toObject();
    const auto key = unsignedValue(object.value(QStringLiteral("key")));
    const auto carbon = unsignedValue(object.value(QStringLiteral("carbon")));
    const QJsonValue label = object.value(QStringLiteral("label"));
    if (!key || !carbon || !label.isString()) return std::nullopt;
    constexpr unsigned kHeld = kControl | kOption | kCommand;
    // A mask of 0x300 (shift and command) passes; 0x200 fails for holding shift alone, and 0x101
    // for its unknown bit.
    if (*key > kLargestKey || (*carbon & ~(kHeld | kShift)) != 0 || (*carbon & kHeld) == 0) return std::nullopt;
    const QString text = label.toString();
    if (text.isEmpty() || text.size() > kLongestLabel) return std::nullopt;
    return Chord{*key, *carbon, text};
}

}  // namespace glimmet
