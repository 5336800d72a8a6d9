/*
 * Checks which rows the help panel offers in a given state, then drives the panel itself from the
 * keyboard. The first tests fill in a ShortcutContext, pass it to shortcutRows and look rows up by
 * id, where a missing row means that the action is not offered. Moving the highlight is tested on
 * a plain list of rows. The last test runs a whole Studio, and its steps build on one another: a
 * recorded chord is what the reset then undoes.
 */
#include "StudioHarness.h"
#include "studio/ShortcutRows.h"

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

QStringList idsOf(const QList<ShortcutItem>& rows) {
    QStringList ids;
    for (const ShortcutItem& row : rows) ids.append(row.id);
    return ids;
}

// Returns a pointer into the list, or null when no row has the id. With a temporary list it is
// good only until the end of the full expression, so callers that keep the pointer's row in use
// must keep the list.
const ShortcutItem* row(const QList<ShortcutItem>& rows, const QString& id) {
    for (const ShortcutItem& r : rows)
        if (r.id == id) return &r;
    return nullptr;
}

ShortcutContext on(Page page) {
    ShortcutContext c;
    c.page = page;
    return c;
}

}  // namespace

TEST(ShortcutRows, BareHomePage) {
    const auto rows = shortcutRows(on(Page::home));
    EXPECT_EQ(idsOf(rows), QStringList({"1", "2", "3", "escape", "changeChord"}));
    EXPECT_EQ(row(rows, "escape")->title, "Hide Glimmet");
    EXPECT_EQ(row(rows, "changeChord")->key, "Alt+Space");

    ShortcutContext revealed = on(Page::home);
    revealed.revealCode = true;
    EXPECT_EQ(row(shortcutRows(revealed), "escape")->title, "Back");

    ShortcutContext custom = on(Page::home);
    // This is the chord that the HelpPanel test records by pressing K with Control and Command
    // held.
    custom.chord = Chord{40, 0x1100, "⌃⌘K"};
    custom.changingShortcut = true;
    const auto customRows = shortcutRows(custom);
    // While a chord is being recorded, the row shows the prompt in place of the chord. The reset
    // row shows the default it would bring back, not the current one.
    EXPECT_EQ(row(customRows, "changeChord")->key, "Press shortcut…");
    ASSERT_TRUE(row(customRows, "resetChord"));
    EXPECT_EQ(row(customRows, "resetChord")->key, "Alt+Space");

    ShortcutContext issue = on(Page::home);
    // The chord is still the default here, yet the reset row appears, because an issue with the
    // shortcut is enough to offer it.
    issue.shortcutIssue = "Alt+Space is in use. Choose another shortcut.";
    EXPECT_TRUE(row(shortcutRows(issue), "resetChord"));
}

TEST(ShortcutRows, GalleryPages) {
    ShortcutContext shelf = on(Page::shelf);
    shelf.canCopy = true;
    shelf.defaultCopyLabel = "Copy";
    shelf.selectedSet = true;
    // Indexes start at 0. Item 1 of 9 sits in the top row, so there is nothing above it to move or
    // extend to, but there is an item to its left. A page's own digit is left out as well: no "1"
    // on the Shelf, no "3" in the Trash.
    shelf.selectedDisplayedIndex = 1;
    shelf.displayedCount = 9;
    const auto rows = shortcutRows(shelf);
    EXPECT_FALSE(row(rows, "1"));
    EXPECT_FALSE(row(rows, "shelfSave"));
    EXPECT_FALSE(row(rows, "up"));
    EXPECT_FALSE(row(rows, "extend-up"));
    EXPECT_EQ(row(rows, "extend-down")->title, "Extend selection down");
    EXPECT_EQ(row(rows, "extend-down")->key, "Shift+↓");
    EXPECT_EQ(row(rows, "left")->title, "Move left");
    EXPECT_EQ(row(rows, "delete")->title, "Move to Trash");
    EXPECT_EQ(idsOf(rows).first(), "open");

    ShortcutContext trash = shelf;
    trash.page = Page::trash;
    // Index 8 is the last of the 9, so neither down nor right has anywhere to go.
    trash.selectedDisplayedIndex = 8;
    const auto trashRows = shortcutRows(trash);
    EXPECT_FALSE(row(trashRows, "3"));
    EXPECT_EQ(row(trashRows, "shelfSave")->title, "Restore to Shelf");
    EXPECT_FALSE(row(trashRows, "down"));
    EXPECT_FALSE(row(trashRows, "right"));
    EXPECT_EQ(row(trashRows, "delete")->title, "Delete permanently");
    EXPECT_EQ(row(trashRows, "escape")->title, "Back");
}

TEST(ShortcutRows, EditorOfADraft) {
    ShortcutContext c = on(Page::editor);
    c.selectedSet = c.selectedExists = true;
    // With a single file there is nothing to step to, and the draft offers "discard" without
    // "delete". Once a second file is added below, "delete" and "next" appear.
    c.selectedFileCount = 1;
    c.editingDraft = true;
    auto rows = shortcutRows(c);
    EXPECT_EQ(row(rows, "tab")->title, "Connect device");
    EXPECT_TRUE(row(rows, "discard"));
    EXPECT_FALSE(row(rows, "delete"));
    EXPECT_EQ(row(rows, "t")->title, "Add note");
    EXPECT_EQ(row(rows, "n")->title, "Narrate");
    EXPECT_FALSE(row(rows, "previous"));

    c.selectedFileCount = 2;
    c.companionLive = true;
    c.canCapture = true;
    c.hasEditor = c.editorReady = c.editorHasVoice = true;
    rows = shortcutRows(c);
    EXPECT_EQ(row(rows, "delete")->key, "Ctrl+Shift+⌫");
    EXPECT_EQ(row(rows, "tab")->title, "Show Live");
    EXPECT_EQ(row(rows, "space")->title, "Play");
    EXPECT_EQ(row(rows, "n")->title, "Continue narration");
    EXPECT_EQ(row(rows, "r")->title, "Record");
    EXPECT_TRUE(row(rows, "next"));
}

TEST(ShortcutRows, PairingRow) {
    ShortcutContext c = on(Page::home);
    c.invitationSet = true;
    EXPECT_EQ(row(shortcutRows(c), "p")->title, "Show pairing code");
    c.revealCode = true;
    EXPECT_EQ(row(shortcutRows(c), "p")->title, "Hide pairing code");
    // The code is still revealed at this point, so this also shows that a connected phone takes
    // precedence over the hide and show titles.
    c.phaseConnected = true;
    EXPECT_EQ(row(shortcutRows(c), "p")->title, "Show QR code");
    ShortcutContext usb = on(Page::home);
    usb.usingUSB = true;
    usb.canCapture = true;
    EXPECT_EQ(row(shortcutRows(usb), "p")->title, "Pair iPhone");
    EXPECT_EQ(row(shortcutRows(usb), "r")->title, "Record");
    // Pairing while on USB turns the same key into the way back to the preview. With capture off,
    // the screenshot row goes away.
    usb.pairingOverUSB = true;
    usb.canCapture = false;
    EXPECT_EQ(row(shortcutRows(usb), "p")->title, "Return to USB preview");
    EXPECT_FALSE(row(shortcutRows(usb), "s"));
    ShortcutContext open = on(Page::home);
    // Without USB or a live companion, being able to capture means that "r" opens the phone first,
    // so the title differs from the USB case above.
    open.canCapture = true;
    EXPECT_EQ(row(shortcutRows(open), "r")->title, "Open iPhone");
}

TEST(ShortcutRows, HighlightWraps) {
    const auto rows = shortcutRows(on(Page::home));
    // With nothing highlighted, a step forward lands on the first row and a step back on the last.
    // An id that is no longer listed counts as nothing highlighted, and an empty list gives no
    // highlight.
    EXPECT_EQ(movedHighlight(rows, {}, 1), "1");
    EXPECT_EQ(movedHighlight(rows, {}, -1), "changeChord");
    EXPECT_EQ(movedHighlight(rows, "changeChord", 1), "1");
    EXPECT_EQ(movedHighlight(rows, "gone", -1), "changeChord");
    EXPECT_EQ(movedHighlight({}, {}, 1), std::nullopt);
}

TEST(HelpPanel, DrivenFromTheKeyboard) {
    StudioHarness h;
    Studio& s = *h.studio;
    s.show();
    s.action("?");
    ASSERT_TRUE(s.shortcuts());
    KeyPress down;
    down.keyCode = 125;
    // The panel opens with no highlight, so the first press lands on the top row.
    EXPECT_TRUE(s.key(down));
    EXPECT_EQ(s.highlightedShortcut(), s.shortcutItems().first().id);
    s.setHighlightedShortcut("1");
    KeyPress ret;
    ret.keyCode = 36;
    EXPECT_TRUE(s.key(ret));  // runs "1": closes the panel and shows the Shelf
    EXPECT_FALSE(s.shortcuts());
    EXPECT_EQ(s.page(), Page::shelf);

    s.action("?");
    s.runShortcut("changeChord");
    EXPECT_TRUE(s.changingShortcut());
    s.runShortcut("1");  // ignored while recording
    EXPECT_TRUE(s.shortcuts());
    KeyPress chord;
    chord.keyCode = 40;
    chord.modifiers = kModifierControl | kModifierCommand;
    chord.charactersIgnoringModifiers = "k";
    // A valid chord is stored and ends the recording in the same key press.
    EXPECT_TRUE(s.key(chord));
    EXPECT_EQ(s.chord(), (Chord{40, 0x1100, "⌃⌘K"}));
    EXPECT_FALSE(s.changingShortcut());

    s.runShortcut("resetChord");
    EXPECT_EQ(s.chord(), Chord::defaultChord());
    // The reset row vanishes once the default is back, so the highlight has to move to a row that
    // still exists.
    EXPECT_EQ(s.highlightedShortcut(), "changeChord");
    const auto rows = s.shortcutItems();
    EXPECT_TRUE(std::none_of(rows.begin(), rows.end(), [](const ShortcutItem& r) { return r.id == "resetChord"; }));

    s.runShortcut("changeChord");
    KeyPress plain;
    plain.keyCode = 40;
    plain.charactersIgnoringModifiers = "k";
    // The key is consumed although the chord is refused, and recording goes on so that the user
    // can try another one at once.
    EXPECT_TRUE(s.key(plain));
    EXPECT_EQ(s.shortcutIssue(), "Include Ctrl, Alt or Super with a letter, number or Space.");
    EXPECT_TRUE(s.changingShortcut());
}
