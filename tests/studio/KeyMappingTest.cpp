/*
 * Checks how a key press and the state of the interface become an outcome: whether the key is
 * consumed, and which steps to run in order. Most tests are table rows that pass a KeyPress and a
 * KeyContext to mapKey and compare the whole KeyOutcome, so a missing, extra or reordered step
 * fails. Small builders make the presses, contexts and expected outcomes. Separate tests cover the
 * gate that decides whether a key is taken at all, the copy modifier, and the conversion of Qt
 * events into the KeyPress that mapKey reads.
 */
#include "platform/KeyCodes.h"
#include "platform/Screens.h"
#include "studio/KeyMapping.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

// One-letter masks keep the table rows short; they combine with |, so S | K means Shift and
// Command held together.
constexpr unsigned S = kModifierShift;
constexpr unsigned C = kModifierControl;
constexpr unsigned O = kModifierOption;
constexpr unsigned K = kModifierCommand;

// Leaves both character fields empty, so a row built this way can match by key code alone.
KeyPress code(int keyCode, unsigned modifiers = 0, bool repeat = false) {
    KeyPress p;
    p.keyCode = keyCode;
    p.modifiers = modifiers;
    p.isRepeat = repeat;
    return p;
}

// Both character fields get the same text, so a shifted letter must be passed in as typed, for
// example "N" together with S.
KeyPress letter(const QString& typed, unsigned modifiers = 0, bool repeat = false) {
    KeyPress p;
    p.keyCode = 0;  // the code does not matter to the mapping
    p.modifiers = modifiers;
    p.characters = typed;
    p.charactersIgnoringModifiers = typed;
    p.isRepeat = repeat;
    return p;
}

// An unconsumed key with no steps. Keep it distinct from swallowed(), which also does nothing but
// consumes the key, so nothing else gets to act on it.
KeyOutcome passed() { return {}; }
KeyOutcome swallowed() { return {true, {}}; }
// A named command travels in the step's text field, with amount 0 and the flag off.
KeyOutcome ran(const QString& id) { return {true, {KeyStep{KeyAction::run, id, 0, false}}}; }
// The arguments run amount, then text, while KeyStep stores text before amount. A row that needs
// text must therefore give an amount first, as in the chooser rows with 0 and "u2".
KeyOutcome did(KeyAction action, int amount = 0, QString text = {}, bool flag = false) {
    return {true, {KeyStep{action, text, amount, flag}}};
}
// Puts the clearing step in front, since the expected order is to clear the copy preview before
// the main action. The outcome is taken by value, so the caller's copy stays as it was.
KeyOutcome withPreviewCleared(KeyOutcome outcome) {
    outcome.steps.prepend(KeyStep{KeyAction::clearCopyPreview, {}, 0, false});
    return outcome;
}

// The name is printed only when a row fails. The generated test names carry an index instead, so a
// clear name is what identifies the row.
struct Case {
    const char* name;
    KeyContext context;
    KeyPress press;
    KeyOutcome expected;
};

// The default context, which the tables treat as the idle home page with nothing to copy.
KeyContext home() { return {}; }
// The page is the editor in either case; clip decides whether editorOpen is set, which the trim,
// seek and playback rows depend on.
KeyContext editor(bool clip = false) {
    KeyContext c;
    c.page = Page::editor;
    c.editorOpen = clip;
    c.canCopy = true;
    c.selectedFileCount = 1;
    return c;
}
// The defaults put the selection at index 4 of 9, the middle of a grid three cards wide, so there
// is room to move in all four directions. A null index means that the selected card is not among
// those displayed.
KeyContext gallery(Page page = Page::shelf, std::optional<int> selected = 4, int count = 9) {
    KeyContext c;
    c.page = page;
    c.selectedDisplayedIndex = selected;
    c.displayedCount = count;
    c.canCopy = true;
    return c;
}
// Works on its own copy, so a shared base such as kHelp is not altered by the contexts derived
// from it. The change is a plain function pointer, so the lambdas passed here must not capture
// anything.
KeyContext with(KeyContext c, void (*change)(KeyContext&)) {
    change(c);
    return c;
}

}  // namespace

class KeyTable : public ::testing::TestWithParam<Case> {};

// All the tables below feed this one test; their prefixes only group the rows in the test names.
TEST_P(KeyTable, MapsKey) {
    const Case& c = GetParam();
    EXPECT_EQ(mapKey(c.press, c.context), c.expected) << c.name;
}

// These constants are initialised from top to bottom, so one that builds on another, such as
// kHelpHighlighted on kHelp, has to stay below it.
const KeyContext kRecordingShortcut = with(home(), [](KeyContext& c) { c.changingShortcut = true; });
const KeyContext kHelp = with(home(), [](KeyContext& c) { c.shortcuts = true; });
const KeyContext kHelpHighlighted = with(kHelp, [](KeyContext& c) { c.hasHighlightedShortcut = true; });
// Both device lists are filled although only the USB choice is pending. This shows that the
// pending flag, not the presence of ids, decides which list a digit indexes.
const KeyContext kUSBChooser = with(home(), [](KeyContext& c) {
    c.chooserOpen = true;
    c.usbNeedsChoice = true;
    c.usbDeviceIDs = {"u1", "u2"};
    c.toolDeviceIDs = {"t1", "t2", "t3"};
});
const KeyContext kToolChooser = with(kUSBChooser, [](KeyContext& c) {
    c.usbNeedsChoice = false;
    c.toolNeedsChoice = true;
});
const KeyContext kWriting = with(editor(), [](KeyContext& c) {
    c.writing = true;
    c.selectedFileCount = 1;
});
const KeyContext kBusy = with(home(), [](KeyContext& c) { c.busy = true; });
const KeyContext kNarrating = with(editor(true), [](KeyContext& c) { c.narrating = true; });
// Two selected files are what set Shift+Command+Delete apart here; a row below reduces the count
// to one and expects the key to pass.
const KeyContext kDraftEditor = with(editor(), [](KeyContext& c) {
    c.editingDraft = true;
    c.selectedFileCount = 2;
});
const KeyContext kSession = with(home(), [](KeyContext& c) { c.phaseIdle = false; });

// While a shortcut is being recorded, this state comes before everything else: a plain "k" is
// recorded just like Option+K. Escape and Delete are the exceptions and cancel, and Delete does so
// even with Command held and as a repeat. The record step carries no chord, so whoever runs it has
// to take the keys from the press itself.
INSTANTIATE_TEST_SUITE_P(
    RecordingShortcut, KeyTable,
    ::testing::Values(Case{"escape cancels", kRecordingShortcut, code(keycode::kEscape),
                           did(KeyAction::stopChangingShortcut)},
                      Case{"delete repeat cancels", kRecordingShortcut, code(keycode::kDelete, K, true),
                           did(KeyAction::stopChangingShortcut)},
                      Case{"option k records", kRecordingShortcut, letter("k", O), did(KeyAction::recordChord)},
                      Case{"plain letter records", kRecordingShortcut, letter("k"), did(KeyAction::recordChord)}));

// The open panel holds on to keys it has no use for: "s" is swallowed here but runs a command on
// the home page. Tab and Shift+Tab move the highlight by 1 and -1 after clearing the copy preview,
// while the plain arrows move it without clearing. Return runs the highlighted entry; with no
// highlight, Enter closes the panel. A repeated Escape is swallowed, so holding the key does not
// go back more than once. Command+comma leads to the shortcuts settings here, but to the general
// settings from home.
INSTANTIATE_TEST_SUITE_P(
    HelpPanel, KeyTable,
    ::testing::Values(
        Case{"cmd comma opens shortcuts settings", kHelp, letter(",", K), did(KeyAction::openShortcutsSettings)},
        Case{"tab moves down",
             kHelp,
             code(keycode::kTab),
             {true,
              {KeyStep{KeyAction::clearCopyPreview, {}, 0, false}, KeyStep{KeyAction::moveShortcut, {}, 1, false}}}},
        Case{"shift tab moves up",
             kHelp,
             code(keycode::kTab, S),
             {true,
              {KeyStep{KeyAction::clearCopyPreview, {}, 0, false}, KeyStep{KeyAction::moveShortcut, {}, -1, false}}}},
        Case{"down", kHelp, code(keycode::kDown), did(KeyAction::moveShortcut, 1)},
        Case{"up", kHelp, code(keycode::kUp), did(KeyAction::moveShortcut, -1)},
        Case{"shift down swallowed", kHelp, code(keycode::kDown, S), swallowed()},
        Case{"escape closes", kHelp, code(keycode::kEscape), ran("back")},
        Case{"question closes", kHelp, letter("?", S), ran("back")},
        Case{"escape repeat swallowed", kHelp, code(keycode::kEscape, 0, true), swallowed()},
        Case{"return runs highlighted", kHelpHighlighted, code(keycode::kReturn),
             did(KeyAction::runHighlightedShortcut)},
        Case{"enter without highlight closes", kHelp, code(keycode::kEnter), ran("back")},
        Case{"letters swallowed", kHelp, letter("s"), swallowed()}));

// Digits count from one: "2" reads index 1 of the USB list and yields "u2". "0" has no entry and
// "3" is past the end of the two USB ids, so both are swallowed, while the tool list has a third
// id, "t3". The step carries the device id rather than its position, so it does not depend on the
// list staying in the same order. Shifted and repeated digits choose nothing.
INSTANTIATE_TEST_SUITE_P(
    DeviceChooser, KeyTable,
    ::testing::Values(Case{"2 picks second usb", kUSBChooser, letter("2"), did(KeyAction::chooseUSBDevice, 0, "u2")},
                      Case{"3 names no usb device", kUSBChooser, letter("3"), swallowed()},
                      Case{"3 picks third tool device", kToolChooser, letter("3"),
                           did(KeyAction::chooseToolDevice, 0, "t3")},
                      Case{"0 does nothing", kUSBChooser, letter("0"), swallowed()},
                      Case{"letter does nothing", kUSBChooser, letter("a"), swallowed()},
                      Case{"modified digit does nothing", kUSBChooser, letter("1", S), swallowed()},
                      Case{"repeat does nothing", kUSBChooser, letter("1", 0, true), swallowed()},
                      Case{"escape closes", kUSBChooser, code(keycode::kEscape), did(KeyAction::closeChooser)},
                      Case{"delete closes", kUSBChooser, code(keycode::kDelete), did(KeyAction::closeChooser)}));

// Return and Escape end the note, with or without Shift on Return. Other keys must be passed
// rather than swallowed, or the text field would never receive them; Delete in particular goes
// back when no note is being written.
INSTANTIATE_TEST_SUITE_P(
    WritingNote, KeyTable,
    ::testing::Values(Case{"return ends", kWriting, code(keycode::kReturn), did(KeyAction::endWriting)},
                      Case{"shift return ends", kWriting, code(keycode::kReturn, S), did(KeyAction::endWriting)},
                      Case{"escape ends", kWriting, code(keycode::kEscape), did(KeyAction::endWriting)},
                      Case{"letters reach the field", kWriting, letter("s"), passed()},
                      Case{"delete reaches the field", kWriting, code(keycode::kDelete), passed()},
                      Case{"tab reaches the field", kWriting, code(keycode::kTab), passed()}));

// During a capture only a short list of keys still acts: "s" is swallowed, although it runs a
// command on an idle home page. Command+Z maps to the same "z" command a plain key would name.
// Narrating takes Space for editor playback instead of the usual "space" command. The last row is
// not about being busy: it shows on the home page that a held letter is consumed without acting
// again.
INSTANTIATE_TEST_SUITE_P(Busy, KeyTable,
                         ::testing::Values(Case{"return", kBusy, code(keycode::kReturn), ran("enter")},
                                           Case{"escape", kBusy, code(keycode::kEscape), ran("escape")},
                                           Case{"space freezes", kBusy, code(keycode::kSpace), ran("space")},
                                           Case{"r", kBusy, letter("r"), ran("r")},
                                           Case{"x", kBusy, letter("x"), ran("x")},
                                           Case{"s swallowed", kBusy, letter("s"), swallowed()},
                                           Case{"cmd z", kBusy, letter("z", K), ran("z")},
                                           Case{"cmd c passes to menus", kBusy, letter("c", K), passed()},
                                           Case{"shift r passes", kBusy, letter("R", S), passed()},
                                           Case{"narrating space plays", kNarrating, code(keycode::kSpace),
                                                did(KeyAction::toggleEditorPlayback)},
                                           Case{"narrating n", kNarrating, letter("n"), ran("n")},
                                           Case{"held s acts once", home(), letter("s", 0, true), swallowed()}));

// Many keys depend on context. Command+Delete deletes in the editor but discards while a draft is
// edited; there, adding Shift deletes a single capture, and only when more than one is selected.
// Space opens in the gallery, runs "space" with a clip and passes on the home page. Option blocks
// ordinary letters but not the trim keys. Shift+N counts only in the editor, and copy commands
// need canCopy. Whatever matches no rule passes, so menus and other handlers can still use it, as
// with Command+Q.
INSTANTIATE_TEST_SUITE_P(
    Commands, KeyTable,
    ::testing::Values(Case{"cmd delete deletes", editor(), code(keycode::kDelete, K), ran("delete")},
                      Case{"cmd delete discards draft", kDraftEditor, code(keycode::kDelete, K), ran("discard")},
                      Case{"shift cmd delete in draft with two", kDraftEditor, code(keycode::kDelete, S | K),
                           ran("delete")},
                      Case{"shift cmd delete with one capture passes",
                           with(kDraftEditor, [](KeyContext& c) { c.selectedFileCount = 1; }),
                           code(keycode::kDelete, S | K), passed()},
                      Case{"cmd i imports", home(), letter("i", K), did(KeyAction::showImport)},
                      Case{"cmd o reveals", home(), letter("o", K), did(KeyAction::revealInFinder)},
                      Case{"cmd comma settings", home(), letter(",", K), did(KeyAction::openGeneralSettings)},
                      Case{"cmd e idle passes", home(), letter("e", K), passed()},
                      Case{"cmd e disconnects", kSession, letter("e", K), did(KeyAction::disconnect)},
                      Case{"cmd a in gallery", gallery(), letter("a", K), ran("selectAll")},
                      Case{"cmd a elsewhere passes", editor(), letter("a", K), passed()},
                      Case{"cmd c copies", editor(), letter("c", K), ran("c")},
                      Case{"cmd c without copy passes", home(), letter("c", K), passed()},
                      Case{"cmd s saves", editor(), letter("s", K), ran("shelfSave")},
                      Case{"cmd q passes", editor(), letter("q", K), passed()},
                      Case{"option return alternate copy", editor(), code(keycode::kReturn, O), ran("alternateCopy")},
                      Case{"option return without copy passes", home(), code(keycode::kReturn, O), passed()},
                      Case{"trim start", editor(true), letter("["), ran("[")},
                      Case{"trim reset with option", editor(true), letter("\\", O), ran("\\")},
                      Case{"trim without editor passes", editor(), letter("["), passed()},
                      Case{"control letter passes", home(), letter("s", C), passed()},
                      Case{"option letter passes", home(), letter("s", O), passed()},
                      Case{"return enter", editor(), code(keycode::kReturn), ran("enter")},
                      Case{"shift return saves", editor(), code(keycode::kReturn, S), ran("shelfSave")},
                      Case{"tab", home(), code(keycode::kTab), ran("tab")},
                      Case{"shift tab", home(), code(keycode::kTab, S), withPreviewCleared(ran("backtab"))},
                      Case{"space in gallery opens", gallery(), code(keycode::kSpace), ran("open")},
                      Case{"space with clip", editor(true), code(keycode::kSpace), ran("space")},
                      Case{"space on home passes", home(), code(keycode::kSpace), passed()},
                      Case{"delete goes back", editor(), code(keycode::kDelete), ran("back")},
                      Case{"escape", home(), code(keycode::kEscape), ran("escape")},
                      Case{"question", home(), letter("?", S), ran("?")},
                      Case{"shift n in editor", editor(), letter("N", S), ran("N")},
                      Case{"shift n on home passes", home(), letter("N", S), passed()},
                      Case{"shift s passes", home(), letter("S", S), passed()},
                      Case{"s", home(), letter("s"), ran("s")}, Case{"digit 2", home(), letter("2"), ran("2")},
                      Case{"unlisted letter passes", home(), letter("q"), passed()},
                      Case{"digit 4 passes", home(), letter("4"), passed()}));

// Up and Down move by a row of three. From index 2, up would reach -1, and from index 6, down
// would reach 9, equal to the count; both are swallowed instead of landing on a card in another
// column. If the selection is not displayed, there is no row to check and the -3 step is sent
// anyway. Shift sets the flag that extends the selection. Unlike letters, arrows keep acting while
// held. In the editor, Shift+Right seeks only with a clip open; without one, Shift+Left falls back
// to stepping between items.
INSTANTIATE_TEST_SUITE_P(
    Arrows, KeyTable,
    ::testing::Values(
        Case{"gallery right", gallery(), code(keycode::kRight), did(KeyAction::moveSelection, 1)},
        Case{"gallery shift left extends", gallery(), code(keycode::kLeft, S),
             withPreviewCleared(did(KeyAction::moveSelection, -1, {}, true))},
        Case{"gallery down", gallery(), code(keycode::kDown), did(KeyAction::moveSelection, 3)},
        Case{"gallery up from first row swallowed", gallery(Page::shelf, 2), code(keycode::kUp), swallowed()},
        Case{"gallery down from last row swallowed", gallery(Page::shelf, 6), code(keycode::kDown), swallowed()},
        Case{"gallery up with selection elsewhere", gallery(Page::shelf, std::nullopt), code(keycode::kUp),
             did(KeyAction::moveSelection, -3)},
        Case{"held arrow repeats", gallery(), code(keycode::kRight, 0, true), did(KeyAction::moveSelection, 1)},
        Case{"editor left previous", editor(), code(keycode::kLeft), ran("previous")},
        Case{"editor right next", editor(), code(keycode::kRight), ran("next")},
        Case{"editor shift right seeks", editor(true), code(keycode::kRight, S),
             withPreviewCleared(did(KeyAction::seekEditor, 1))},
        Case{"editor shift left without clip steps", editor(), code(keycode::kLeft, S),
             withPreviewCleared(ran("previous"))},
        Case{"editor up passes", editor(), code(keycode::kUp), passed()},
        Case{"home left passes", home(), code(keycode::kLeft), passed()}));

TEST(KeyGate, OnlyKeyDownsOfAVisibleFocusedIsland) {
    // The starting gate lets keys through: the window exists and is visible, the app is active,
    // and none of the three blocking conditions is set.
    KeyGate open{true, true, false, false, true, false};
    KeyPress down = code(keycode::kSpace);
    KeyPress up = down;
    up.kind = KeyPress::Kind::up;
    EXPECT_TRUE(islandTakesKey(down, open));
    EXPECT_FALSE(islandTakesKey(up, open));
    // The unary plus turns each lambda into a function pointer. Every lambda has its own type, so
    // without it the braced list would have no common element type and would not compile.
    for (auto change : {+[](KeyGate& g) { g.windowExists = false; }, +[](KeyGate& g) { g.windowVisible = false; },
                        +[](KeyGate& g) { g.dismissing = true; }, +[](KeyGate& g) { g.sheetAttached = true; },
                        +[](KeyGate& g) { g.appActive = false; }, +[](KeyGate& g) { g.otherWindowKey = true; }}) {
        // A fresh copy per change, so each condition has to close the gate by itself.
        KeyGate gate = open;
        change(gate);
        EXPECT_FALSE(islandTakesKey(down, gate));
    }
}

// The help panel consumes this same letter on key down, so an unconsumed result shows that the
// kind of event is checked before the context.
TEST(KeyMapping, KeyUpIsNeverConsumed) {
    KeyPress up = letter("s");
    up.kind = KeyPress::Kind::up;
    EXPECT_EQ(mapKey(up, kHelp), passed());
}

// Holding both gives none, rather than letting one modifier win, and Command by itself does not
// count.
TEST(CopyModifier, ExactlyOneOfShiftOrOption) {
    EXPECT_EQ(copyModifierFor(S), CopyModifier::shift);
    EXPECT_EQ(copyModifierFor(O), CopyModifier::option);
    EXPECT_EQ(copyModifierFor(S | O), CopyModifier::none);
    EXPECT_EQ(copyModifierFor(K), CopyModifier::none);
    EXPECT_EQ(copyModifierFor(0), CopyModifier::none);
    // Caps Lock and the keypad flags are outside the mask.
    EXPECT_EQ(copyModifierFor(O | 0x10000 | 0x200000), CopyModifier::option);
}

struct EventCase {
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    QString text;
    KeyPress expected;
};

class KeyEvents : public ::testing::TestWithParam<EventCase> {};

TEST_P(KeyEvents, BecomesKeyPress) {
    const EventCase& c = GetParam();
    // The event carries no native key code, so the expected code has to follow from the Qt key
    // alone.
    QKeyEvent event(QEvent::KeyPress, c.qtKey, c.modifiers, c.text);
    EXPECT_EQ(KeyPress::fromEvent(event), c.expected);
}

// Takes the typed and the plain text separately because they differ when Ctrl or Super is held:
// the typed text is empty while the plain text is still "c".
KeyPress expect(int keyCode, unsigned modifiers, QString typed, QString plain) {
    KeyPress p;
    p.keyCode = keyCode;
    p.modifiers = modifiers;
    p.characters = typed;
    p.charactersIgnoringModifiers = plain;
    return p;
}

// Control characters such as "\r", "\b" and "\x1b" are dropped from the text, but a space is kept.
// With Ctrl or Super the plain letter is recovered from the Qt key, since the event text holds
// "\x03" or nothing. The keypad flag does not become a modifier, so an arrow reported with it
// equals a plain arrow, yet Return and keypad Enter keep separate codes, 36 and 76. Backtab
// arrives as its own Qt key and becomes code 48 with Shift.
INSTANTIATE_TEST_SUITE_P(FromQt, KeyEvents,
                         ::testing::Values(EventCase{Qt::Key_Return, Qt::NoModifier, "\r", expect(36, 0, "", "")},
                                           EventCase{Qt::Key_Enter, Qt::KeypadModifier, "\r", expect(76, 0, "", "")},
                                           EventCase{Qt::Key_Backtab, Qt::ShiftModifier, "", expect(48, S, "", "")},
                                           EventCase{Qt::Key_Space, Qt::NoModifier, " ", expect(49, 0, " ", " ")},
                                           EventCase{Qt::Key_Backspace, Qt::NoModifier, "\b", expect(51, 0, "", "")},
                                           EventCase{Qt::Key_Escape, Qt::NoModifier, "\x1b", expect(53, 0, "", "")},
                                           EventCase{Qt::Key_Left, Qt::KeypadModifier, "", expect(123, 0, "", "")},
                                           EventCase{Qt::Key_Up, Qt::NoModifier, "", expect(126, 0, "", "")},
                                           EventCase{Qt::Key_S, Qt::NoModifier, "s", expect(1, 0, "s", "s")},
                                           EventCase{Qt::Key_S, Qt::ShiftModifier, "S", expect(1, S, "S", "S")},
                                           // Ctrl is ⌘ and Super ⌃, as elsewhere on Linux.
                                           EventCase{Qt::Key_C, Qt::ControlModifier, "\x03", expect(8, K, "", "c")},
                                           EventCase{Qt::Key_C, Qt::MetaModifier, "", expect(8, C, "", "c")},
                                           EventCase{Qt::Key_K, Qt::AltModifier, "k", expect(40, O, "k", "k")},
                                           EventCase{Qt::Key_Question, Qt::ShiftModifier, "?", expect(44, S, "?", "?")},
                                           EventCase{Qt::Key_BracketLeft, Qt::NoModifier, "[",
                                                     expect(33, 0, "[", "[")}));

// The menu's Ctrl+O and the island's ⌘O are one key.
TEST(KeyPress, CtrlLetterKeysAreTheCommandShortcuts) {
    // The event text is the control character "\x0f", so the shortcut can be found only through
    // the recovered plain letter "o".
    const QKeyEvent event(QEvent::KeyPress, Qt::Key_O, Qt::ControlModifier, QStringLiteral("\x0f"));
    const KeyOutcome outcome = mapKey(KeyPress::fromEvent(event), KeyContext{});
    EXPECT_EQ(outcome, (KeyOutcome{true, {KeyStep{KeyAction::revealInFinder, {}, 0, false}}}));
    // Super becomes Control, and a letter with Control held is left unconsumed.
    const QKeyEvent super(QEvent::KeyPress, Qt::Key_O, Qt::MetaModifier, QString());
    EXPECT_FALSE(mapKey(KeyPress::fromEvent(super), KeyContext{}).consumed);
}

// Lower-casing makes "S" and "s" the same key, so code that treats them differently must look at
// the modifiers too.
TEST(KeyPress, KeyTextIsQuestionMarkOrLowerCasedPlainCharacters) {
    EXPECT_EQ(letter("?", S).key(), "?");
    EXPECT_EQ(letter("S", S).key(), "s");
}
