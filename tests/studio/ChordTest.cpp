/*
 * Checks how a key press becomes a Chord, made of a key code, a modifier mask and a label, and
 * which stored chords are accepted back from JSON. A press without a usable modifier or key name
 * yields no chord. Reading applies limits of its own to key, mask and label, so a settings value
 * that no press could have produced is treated as if none were stored.
 */
#include "platform/Screens.h"
#include "studio/Chord.h"
#include "studio/KeyPress.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

KeyPress press(int code, unsigned modifiers, const QString& plain) {
    KeyPress p;
    p.keyCode = code;
    p.modifiers = modifiers;
    p.charactersIgnoringModifiers = plain;
    return p;
}

}  // namespace

TEST(Chord, DefaultIsOptionSpace) { EXPECT_EQ(Chord::defaultChord(), (Chord{49, 0x800, "⌥Space"})); }

// The mask adds 0x100 for command, 0x200 for shift, 0x800 for option and 0x1000 for control, so
// control with command is 0x1100 and shift with option 0xA00. The label has its own fixed order of
// symbols, and letters go to upper case, also beyond ASCII.
TEST(Chord, FromKeyPress) {
    EXPECT_EQ(Chord::fromKeyPress(press(40, kModifierOption, "k")), (Chord{40, 0x800, "⌥K"}));
    EXPECT_EQ(Chord::fromKeyPress(press(40, kModifierControl | kModifierCommand, "k")), (Chord{40, 0x1100, "⌃⌘K"}));
    EXPECT_EQ(Chord::fromKeyPress(press(49, kModifierShift | kModifierOption, " ")), (Chord{49, 0xA00, "⌥⇧Space"}));
    EXPECT_EQ(Chord::fromKeyPress(press(18, kModifierCommand, "1")), (Chord{18, 0x100, "⌘1"}));
    EXPECT_EQ(Chord::fromKeyPress(press(0, kModifierOption, "ä")), (Chord{0, 0x800, "⌥Ä"}));
    EXPECT_FALSE(Chord::fromKeyPress(press(40, 0, "k")));
    // Shift alone does not count as a modifier, since shift with a letter is ordinary typing.
    EXPECT_FALSE(Chord::fromKeyPress(press(40, kModifierShift, "k")));
    EXPECT_FALSE(Chord::fromKeyPress(press(44, kModifierOption, "/")));
    EXPECT_FALSE(Chord::fromKeyPress(press(-1, kModifierOption, "")));
    EXPECT_FALSE(Chord::fromKeyPress(press(-1, kModifierOption, "ab")));
}

TEST(Chord, JsonRoundTripAndRefusals) {
    const Chord chord{40, 0x1100, "⌃⌘K"};
    EXPECT_EQ(Chord::fromJson(chord.toJson()), chord);
    // A missing field, a number given as text, a negative mask, a fractional key and values that
    // are no object are each refused, not repaired.
    const char* bad[] = {R"("text")",
                         R"({"key":40,"carbon":256})",
                         R"({"key":"40","carbon":256,"label":"x"})",
                         R"({"key":40,"carbon":-1,"label":"x"})",
                         R"({"key":40.5,"carbon":256,"label":"x"})",
                         R"({"carbon":256,"label":"x"})",
                         R"([1,2,3])"};
    for (const char* json : bad) {
        // QJsonDocument takes an object or array at the top, so the text is wrapped in an array to
        // let a bare string through to fromJson.
        const QJsonValue value = QJsonDocument::fromJson(QByteArray("[") + json + "]").array().at(0);
        EXPECT_FALSE(Chord::fromJson(value)) << json;
    }
    const QJsonValue extra = QJsonDocument::fromJson(R"({"key":1,"carbon":256,"label":"⌘S","x":true})").object();
    EXPECT_EQ(Chord::fromJson(extra), (Chord{1, 256, "⌘S"}));
}

TEST(Chord, AStoredChordNoKeyDownCouldMakeReadsAsAbsent) {
    // JSON numbers are doubles in Qt, and an unsigned would be ambiguous between the constructors
    // of QJsonValue.
    const auto stored = [](unsigned key, unsigned carbon, const QString& label) {
        return QJsonObject{{"key", double(key)}, {"carbon", double(carbon)}, {"label", label}};
    };
    struct Case {
        const char* what;
        QJsonObject json;
        bool kept;
    };
    // Limits are tested in pairs, the last good value and the one after it. 0x1B00 is all four
    // modifiers together: 0x1000 + 0x800 + 0x200 + 0x100. A bit outside that mask refuses the
    // chord and is not just dropped.
    const Case cases[] = {
        {"the longest label a key-down makes", stored(49, 0x1B00, "⌃⌥⇧⌘Space"), true},
        {"a label at the limit", stored(40, 0x100, QString(Chord::kLongestLabel, u'K')), true},
        {"a label one past the limit", stored(40, 0x100, QString(Chord::kLongestLabel + 1, u'K')), false},
        {"a label of three million characters", stored(40, 0x100, QString(3'000'000, u'K')), false},
        {"an empty label", stored(40, 0x100, QString()), false},
        {"the last key code", stored(Chord::kLargestKey, 0x800, "⌥↑"), true},
        {"a key past the key codes", stored(Chord::kLargestKey + 1, 0x800, "⌥K"), false},
        {"shift alone", stored(40, 0x200, "⇧K"), false},
        {"no modifier", stored(49, 0, "Space"), false},
        {"a modifier bit beyond the four", stored(40, 0x100 | 0x1, "⌘K"), false},
    };
    for (const Case& c : cases) EXPECT_EQ(Chord::fromJson(c.json).has_value(), c.kept) << c.what;
}
