/*
 * Checks how a key press becomes a shortcut chord: first the decision alone, then a recorder's
 * state, then Qt key events sent to another widget. The decision sorts a press into cancel, pass
 * on or record. A recorder acts on it while recording, which toggle starts, and a recorded chord
 * goes to the callback and ends the recording.
 */
#include "settings/ShortcutRecorder.h"

#include "platform/KeyCodes.h"
#include "platform/Screens.h"
#include "studio/KeyPress.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

// Fills both character fields with the same text, so a case reads the same whichever of the two
// the recorder looks at.
KeyPress press(int keyCode, unsigned modifiers, const QString& characters) {
    KeyPress p;
    p.keyCode = keyCode;
    p.modifiers = modifiers;
    p.charactersIgnoringModifiers = characters;
    p.characters = characters;
    return p;
}

using Step = ShortcutRecorder::Step;

}  // namespace

TEST(ShortcutRecorder, DecidesEachKeyDown) {
    // A modifier is not enough to record: Command-F5 brings no characters, Command-comma is passed
    // on as well, and so is Shift alone with a letter. In the recorded chords 0x300 stands for
    // Shift with Command and 0x1800 for Control with Option.
    const struct {
        const char* name;
        KeyPress press;
        ShortcutRecorder::Decision decision;
    } cases[] = {
        {"Escape", press(keycode::kEscape, 0, {}), {Step::cancel, std::nullopt}},
        {"Escape with Command", press(keycode::kEscape, kModifierCommand, {}), {Step::cancel, std::nullopt}},
        {"a plain letter", press(0, 0, QStringLiteral("a")), {Step::passOn, std::nullopt}},
        {"Shift only", press(40, kModifierShift, QStringLiteral("K")), {Step::passOn, std::nullopt}},
        {"F5", press(96, 0, {}), {Step::passOn, std::nullopt}},
        {"Command-F5", press(96, kModifierCommand, {}), {Step::passOn, std::nullopt}},
        {"Command-comma", press(43, kModifierCommand, QStringLiteral(",")), {Step::passOn, std::nullopt}},
        {"Shift-Command-K",
         press(40, kModifierShift | kModifierCommand, QStringLiteral("K")),
         {Step::record, Chord{40, 0x300, QStringLiteral("⇧⌘K")}}},
        {"Option-Space",
         press(keycode::kSpace, kModifierOption, QStringLiteral(" ")),
         {Step::record, Chord::defaultChord()}},
        {"Control-Option-7",
         press(26, kModifierControl | kModifierOption, QStringLiteral("7")),
         {Step::record, Chord{26, 0x1800, QStringLiteral("⌃⌥7")}}},
    };
    for (const auto& c : cases) EXPECT_EQ(ShortcutRecorder::decide(c.press), c.decision) << c.name;
}

TEST(ShortcutRecorder, HandlesKeysOnlyWhileRecording) {
    QList<Chord> registered;
    ShortcutRecorder recorder([&](const Chord& chord) { registered << chord; });
    const KeyPress chord = press(40, kModifierShift | kModifierCommand, QStringLiteral("K"));
    // The chord would qualify, yet an idle recorder refuses it.
    EXPECT_FALSE(recorder.handle(chord));
    EXPECT_TRUE(registered.isEmpty());

    recorder.toggle();
    ASSERT_TRUE(recorder.recording());
    // A passed-on key returns false and leaves recording on, while a recorded one returns true and
    // ends it.
    EXPECT_FALSE(recorder.handle(press(0, 0, QStringLiteral("a"))));
    EXPECT_TRUE(recorder.recording());
    EXPECT_TRUE(recorder.handle(chord));
    EXPECT_FALSE(recorder.recording());
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(registered, QList<Chord>{(Chord{40, 0x300, QStringLiteral("⇧⌘K")})});

    // Escape stops without registering; toggling twice too.
    recorder.toggle();
    EXPECT_TRUE(recorder.handle(press(keycode::kEscape, 0, {})));
    EXPECT_FALSE(recorder.recording());
    recorder.toggle();
    recorder.toggle();
    EXPECT_FALSE(recorder.recording());
    EXPECT_EQ(registered.size(), 1);
    // Recording has already ended here, so stop has to cope with an idle recorder too.
    recorder.stop();
}

TEST(ShortcutRecorder, TakesKeysFromAnyWindowOnlyWhileRecording) {
    QList<Chord> registered;
    ShortcutRecorder recorder([&](const Chord& chord) { registered << chord; });
    QLineEdit field;
    field.show();
    field.setFocus();

    // The recorder is never told about the field, so whatever changes below comes from keys it
    // takes on their way to another widget.
    QTest::keyClick(&field, Qt::Key_A);
    EXPECT_EQ(field.text(), QStringLiteral("a"));

    recorder.toggle();
    // A plain letter still types; Escape is eaten and ends recording.
    QTest::keyClick(&field, Qt::Key_B);
    EXPECT_EQ(field.text(), QStringLiteral("ab"));
    EXPECT_TRUE(recorder.recording());
    QTest::keyClick(&field, Qt::Key_Escape);
    EXPECT_FALSE(recorder.recording());

    // Option-K from the field becomes a chord; the field never sees it.
    recorder.toggle();
    // Alt arrives as Option and Qt::Key_K as key code 40, the code the hand-made presses use.
    QTest::keyClick(&field, Qt::Key_K, Qt::AltModifier);
    EXPECT_FALSE(recorder.recording());
    EXPECT_EQ(registered, QList<Chord>{(Chord{40, Chord::kOption, QStringLiteral("⌥K")})});

    // Stopped, the filter is gone: the same key reaches the field again.
    QTest::keyClick(&field, Qt::Key_C);
    EXPECT_EQ(field.text(), QStringLiteral("abc"));
    EXPECT_EQ(registered.size(), 1);
}
