/*
 * Feeds texts written for a Mac through platformText and compares the results with their Linux
 * wording. Modifier symbols turn into names joined by plus signs, while symbols for other keys,
 * such as ↩ and ⌫, stay. Some words are swapped as well, such as Finder, Option and macOS, and
 * texts with nothing to translate come back as they were.
 */
#include "platform/PlatformText.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

struct TextCase {
    std::string name;
    QString given;
    QString shown;
};

class PlatformTextShown : public ::testing::TestWithParam<TextCase> {};

// The whole string is compared, so spacing and punctuation around a chord must survive, such as
// the two spaces before ⇧↩ in HelpWithTwoChords.
TEST_P(PlatformTextShown, WritesKeysAndPlacesTheLinuxWay) {
    EXPECT_EQ(platformText(GetParam().given), GetParam().shown);
}

// ⌘ becomes Ctrl, ⌥ Alt, ⇧ Shift, and ⌃ becomes Super because Ctrl is already taken by ⌘. The
// names come out in the fixed order Super, Ctrl, Alt, Shift, so "⇧⌥⌘⌃X" gives
// "Super+Ctrl+Alt+Shift+X". A plus is written only when a key follows: "⌥" alone gives "Alt". The
// comma can be either: "⌘," on its own is a chord and gives "Ctrl+,", while in "⌘, ⌥ or ⌃" it is
// punctuation and gives "Ctrl, Alt or Super".
INSTANTIATE_TEST_SUITE_P(
    Texts, PlatformTextShown,
    ::testing::Values(
        TextCase{"CommandLetter", QStringLiteral("⌘C"), QStringLiteral("Ctrl+C")},
        TextCase{"ShiftCommandInMacOrder", QStringLiteral("⇧⌘K"), QStringLiteral("Ctrl+Shift+K")},
        TextCase{"OptionSpace", QStringLiteral("⌥Space"), QStringLiteral("Alt+Space")},
        TextCase{"ControlCommand", QStringLiteral("⌃⌘P"), QStringLiteral("Super+Ctrl+P")},
        TextCase{"AllFourInAnyOrder", QStringLiteral("⇧⌥⌘⌃X"), QStringLiteral("Super+Ctrl+Alt+Shift+X")},
        TextCase{"SymbolKeysStay", QStringLiteral("⇧⌘⌫"), QStringLiteral("Ctrl+Shift+⌫")},
        TextCase{"ReturnStays", QStringLiteral("⌥↩"), QStringLiteral("Alt+↩")},
        TextCase{"PunctuationKey", QStringLiteral("⌘,"), QStringLiteral("Ctrl+,")},
        TextCase{"ModifierAlone", QStringLiteral("⌥"), QStringLiteral("Alt")},
        TextCase{"Alternatives", QStringLiteral("⇧← ⇧→"), QStringLiteral("Shift+← Shift+→")},
        TextCase{"InASentence", QStringLiteral("Paste straight away with ⌘V."),
                 QStringLiteral("Paste straight away with Ctrl+V.")},
        TextCase{"Pill", QStringLiteral("Copied 3 · ⌘V"), QStringLiteral("Copied 3 · Ctrl+V")},
        TextCase{"HelpWithTwoChords", QStringLiteral("Restore selected to Shelf  ⇧↩ · Press ↩ to copy"),
                 QStringLiteral("Restore selected to Shelf  Shift+↩ · Press ↩ to copy")},
        TextCase{"KeysWithoutModifiersStay", QStringLiteral("↩ ⌘C C"), QStringLiteral("↩ Ctrl+C C")},
        TextCase{"ShiftTab", QStringLiteral("Tab ⇧Tab"), QStringLiteral("Tab Shift+Tab")},
        TextCase{"TheModifierKeysNamed", QStringLiteral("Include ⌘, ⌥ or ⌃ with a letter, number or Space."),
                 QStringLiteral("Include Ctrl, Alt or Super with a letter, number or Space.")},
        TextCase{"Finder", QStringLiteral("Show in Finder"), QStringLiteral("Show in Folder")},
        TextCase{"HoldOption", QStringLiteral("Hold Option to switch for one copy."),
                 QStringLiteral("Hold Alt to switch for one copy.")},
        TextCase{"ReleaseOption", QStringLiteral("Release Option to switch back."),
                 QStringLiteral("Release Alt to switch back.")},
        TextCase{"Microphone", QStringLiteral("Couldn’t start the Mac microphone."),
                 QStringLiteral("Couldn’t start the microphone.")},
        TextCase{"Camera",
                 QStringLiteral(
                     "macOS treats USB iPhone and iPad screens as camera inputs. Glimmet never uses your Mac camera."),
                 QStringLiteral(
                     "Linux treats USB iPhone and iPad screens as camera inputs. Glimmet never uses your camera.")},
        TextCase{"OtherTextsStayAsTheyAre", QStringLiteral("Couldn’t prepare details"),
                 QStringLiteral("Couldn’t prepare details")},
        TextCase{"Empty", QString(), QString()}),
    CaseName{});

}  // namespace
