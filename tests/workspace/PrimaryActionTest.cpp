/*
 * Tests two pure functions behind the primary button with tables of states. One gives its look,
 * meaning title, glyph, keycap and help, from the page, the held modifier and the selection; the
 * other decides what a click does. They are tested apart because a click also weighs the raw
 * modifier keys and whether the save preview is already showing.
 */
#include "workspace/PrimaryAction.h"

#include "platform/Screens.h"

#include <gtest/gtest.h>

#include <functional>

using namespace glimmet;

namespace {

// Starts from a state where both copy labels are "Copy" and lets the case alter only what it is
// about; without a change function the plain page is returned.
PrimaryActionState on(Page page, std::function<void(PrimaryActionState&)> change = {}) {
    PrimaryActionState s;
    s.page = page;
    s.copyButtonLabel = QStringLiteral("Copy");
    s.defaultCopyLabel = QStringLiteral("Copy");
    if (change) change(s);
    return s;
}

}  // namespace

TEST(PrimaryAction, LookByPageAndModifier) {
    struct Case {
        const char* name;
        PrimaryActionState state;
        QString title;
        std::optional<GlimmetGlyph> glyph;
        std::optional<QString> keycap;
        QString help;
    };
    const QString copyHelp = QStringLiteral("Copy  ↩");
    const QString saveHelp = QStringLiteral("Copy  ↩ · Save to Shelf  Shift+↩");
    // Shift offers saving only where something can be saved: not on the shelf page, and not in the
    // editor for a thought already on the shelf. Option changes the keycap only when there are
    // marks. The help text lists what the page allows, so it names Shift+↩ even while option is
    // held.
    const Case cases[] = {
        {"shelf: no saving", on(Page::shelf), "Copy", {}, "↩", copyHelp},
        {"shelf with shift: still no saving",
         on(Page::shelf, [](auto& s) { s.modifier = CopyModifier::shift; }),
         "Copy",
         {},
         "↩",
         copyHelp},
        {"shared with shift and two ids",
         on(Page::recent,
            [](auto& s) {
                s.modifier = CopyModifier::shift;
                // Two ids put the number in the title, "Save 2"; with one id, or in the editor,
                // the title is "Save to Shelf".
                s.idCount = 2;
            }),
         "Save 2", GlimmetGlyph::shelf, "Shift+↩", saveHelp},
        {"shared with shift and one id",
         on(Page::recent,
            [](auto& s) {
                s.modifier = CopyModifier::shift;
                s.idCount = 1;
            }),
         "Save to Shelf", GlimmetGlyph::shelf, "Shift+↩", saveHelp},
        {"editor of a draft with shift", on(Page::editor, [](auto& s) { s.modifier = CopyModifier::shift; }),
         "Save to Shelf", GlimmetGlyph::shelf, "Shift+↩", saveHelp},
        {"editor of a shelved thought with shift",
         on(Page::editor,
            [](auto& s) {
                s.modifier = CopyModifier::shift;
                s.selectedOnShelf = true;
            }),
         "Copy",
         {},
         "↩",
         copyHelp},
        {"option with marks, no editor",
         on(Page::shelf,
            [](auto& s) {
                s.modifier = CopyModifier::option;
                s.marks = true;
            }),
         "Copy",
         {},
         "Alt+↩",
         "Copy  ↩ · Copy for Agent  Alt+↩"},
        {"option with marks in an editor",
         on(Page::editor,
            [](auto& s) {
                // With an editor open and no inline dock the keycap is empty, though the help
                // still names Alt+↩. Agent details are already included here, so the alternative
                // offered is the copy without them.
                s.modifier = CopyModifier::option;
                s.marks = s.editorOpen = true;
                s.includeAgentDetails = true;
            }),
         "Copy",
         {},
         {},
         "Copy  ↩ · Copy Without Details  Alt+↩ · Save to Shelf  Shift+↩"},
        {"option with marks in an editor with an inline dock",
         on(Page::editor,
            [](auto& s) {
                // The inline dock brings the keycap back, and with details not included by default
                // the alternative is again the copy for an agent.
                s.modifier = CopyModifier::option;
                s.marks = s.editorOpen = s.inlineDock = true;
            }),
         "Copy",
         {},
         "Alt+↩",
         "Copy  ↩ · Copy for Agent  Alt+↩ · Save to Shelf  Shift+↩"},
        {"option without marks",
         on(Page::shelf, [](auto& s) { s.modifier = CopyModifier::option; }),
         "Copy",
         {},
         "↩",
         copyHelp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PrimaryActionLook look = primaryActionLook(c.state);
        EXPECT_EQ(look.title, c.title);
        EXPECT_EQ(look.glyph, c.glyph);
        EXPECT_EQ(look.keycap, c.keycap);
        EXPECT_EQ(look.help, c.help);
    }
}

// The columns run: preview showing, saving allowed, raw modifier bits, tracked modifier, marks
// present.
TEST(PrimaryAction, ClickSavesOnlyWithThePreviewOrShiftAlone) {
    struct Case {
        const char* name;
        bool preview;
        bool canSave;
        unsigned modifiers;
        CopyModifier modifier;
        bool marks;
        PrimaryClick click;
    };
    // A shown preview saves with no key held. Otherwise shift has to be the only modifier, so
    // adding command turns the click back into a copy, as does a state where saving is not
    // allowed. Option needs marks to give the alternate copy.
    const Case cases[] = {
        {"preview shown", true, true, 0, CopyModifier::none, false, PrimaryClick::save},
        {"shift alone before the preview", false, true, kModifierShift, CopyModifier::none, false, PrimaryClick::save},
        {"shift with command copies", false, true, kModifierShift | kModifierCommand, CopyModifier::none, false,
         PrimaryClick::copy},
        {"shift where saving is not allowed", false, false, kModifierShift, CopyModifier::none, false,
         PrimaryClick::copy},
        {"option with marks", false, true, kModifierOption, CopyModifier::option, true, PrimaryClick::alternateCopy},
        {"option without marks", false, true, kModifierOption, CopyModifier::option, false, PrimaryClick::copy},
    };
    for (const Case& c : cases)
        EXPECT_EQ(primaryClick(c.preview, c.canSave, c.modifiers, c.modifier, c.marks), c.click) << c.name;
}
