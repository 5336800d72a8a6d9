/*
 * Checks which footer elements appear for a given FooterState, without building a studio or a
 * window. Most tests are tables: in() makes a default state in one mode and lets a lambda change
 * it, and expectRows compares the described footer with the expected lines. What those lines leave
 * out, such as help texts, accessible names and the mic outline, is checked on single elements
 * after the tables. The helpers for durations, sizes and file types are called directly with edge
 * values.
 */
#include "workspace/CaptureControls.h"
#include "editing/ClipEditor.h"
#include "editing/ClipReview.h"
#include "workspace/FooterHints.h"

#include "FooterDescription.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace glimmet;
using test::describe;

namespace {

// Each case starts from a fresh default state, so a lambda names just what differs. The test
// before the call matters: calling an empty std::function throws.
FooterState in(FooterMode mode, std::function<void(FooterState&)> change = {}) {
    FooterState s;
    s.mode = mode;
    if (change) change(s);
    return s;
}

struct FooterCase {
    const char* name;
    FooterState state;
    QStringList row;
};

// Uses EXPECT inside the loop so that one wrong row does not hide the cases after it; the trace
// names the case that failed.
void expectRows(const std::vector<FooterCase>& cases) {
    for (const FooterCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(footerHints::footer(c.state).elements), c.row);
    }
}

// Random for each run. Rows can therefore show that an id is set, as "open(selected)", but not
// which one.
const QUuid kSelected = QUuid::createUuid();

}  // namespace

// The last button of the shortcuts page has three faces: "Done" by default, "Run" once a row is
// highlighted, and "Cancel" while a chord is being recorded.
TEST(FooterHints, KeyboardHelpAndDeviceChooser) {
    const QString allShortcuts = QStringLiteral("All Shortcuts [Ctrl+,] → settings(shortcuts)");
    const QString arrows = QStringLiteral("hint “↑ ↓” 12");
    expectRows({
        {"no highlight", in(FooterMode::shortcuts), {allShortcuts, "gap 8", arrows, "Done [Esc] prominent → back"}},
        {"a highlighted row runs",
         in(FooterMode::shortcuts, [](auto& s) { s.highlightedShortcut = "s"; }),
         {allShortcuts, "gap 8", arrows, "Run [↩] prominent → runShortcut(s)"}},
        {"recording a chord only ends the recording",
         in(FooterMode::shortcuts,
            [](auto& s) {
                s.highlightedShortcut = "s";
                // Wins over the highlighted row set just above. Esc then ends the recording of the
                // chord and stays on the page, where the plain "Done" would go back.
                s.changingShortcut = true;
            }),
         {allShortcuts, "gap 8", arrows, "Cancel [Esc] prominent → stopChangingShortcut"}},
        {"device chooser",
         in(FooterMode::chooseDevice),
         {"hint “Press 1–9 or click to choose” 11.5", "gap 8", "Cancel [Esc] → back"}},
    });
    const FooterRowContent help = footerHints::footer(in(FooterMode::shortcuts));
    // Element 2 is the arrows hint, after the shortcuts button and the gap. A hint keeps its
    // accessible name in its button member, although it is not drawn as a button.
    EXPECT_EQ(help.elements[2].button.accessibleName, "Use Tab or the arrow keys to select a shortcut");
}

// The count hint starts at two selected items. Without a selection the buttons stay in the row,
// disabled, so they keep their places.
TEST(FooterHints, GalleriesAndTrash) {
    expectRows({
        {"shelf, nothing selected",
         in(FooterMode::shelf),
         {"gap 8", "Open [Space] disabled → open(none)", "primary disabled"}},
        {"shared, one selected: no count",
         in(FooterMode::recent,
            [](auto& s) {
                // One item enables the buttons but gives no "1 selected" hint.
                s.idCount = 1;
                s.selected = kSelected;
            }),
         {"gap 8", "Open [Space] → open(selected)", "primary"}},
        {"two selected show their count",
         in(FooterMode::shelf,
            [](auto& s) {
                s.idCount = 2;
                s.selected = kSelected;
            }),
         {"hint “2 selected” 11.5", "gap 8", "Open [Space] → open(selected)", "primary"}},
        {"empty trash",
         in(FooterMode::trash),
         {"Empty disabled → emptyTrash", "gap 8", "Restore [Shift+↩] prominent ‹restore› disabled → saveToShelf"}},
        {"trash with a selection",
         in(FooterMode::trash,
            [](auto& s) {
                // Enables "Empty" and nothing else; "Restore" depends on the number of selected
                // items.
                s.displayedEmpty = false;
                // Enough to enable "Restore" by itself: the selected id stays null in this case.
                s.idCount = 1;
            }),
         {"Empty → emptyTrash", "gap 8", "Restore [Shift+↩] prominent ‹restore› → saveToShelf"}},
    });
    // Index 0 is "Empty", 1 the gap and 2 "Restore".
    const auto trash = footerHints::footer(in(FooterMode::trash)).elements;
    EXPECT_EQ(trash[0].button.help, "Empty Trash (undoable with Z)");
    EXPECT_EQ(trash[2].button.help, "Restore selected to Shelf  Shift+↩ · Press ↩ to copy");
}

// An open editor adds the playback controls and takes the N keycap off "Narrate", though its
// command stays "n". A voice segment turns "Narrate" into the chip, but only with the editor open:
// the last case counts a voice without one and keeps the button.
TEST(FooterHints, Editor) {
    expectRows({
        {"a plain screenshot names N",
         in(FooterMode::editor),
         {"Narrate [N] ‹narrate› → n", "gap 8", "gap 8", "primary"}},
        {"a recording without voice shows no key",
         in(FooterMode::editor, [](auto& s) { s.editorOpen = true; }),
         {"Narrate ‹narrate› → n", "gap 8", "playback controls inset 0", "gap 8", "primary"}},
        {"a voice segment becomes the chip",
         in(FooterMode::editor,
            [](auto& s) {
                s.editorOpen = true;
                s.voiceCount = 1;
                // 75.9 seconds is one minute and 15.9 seconds; the fraction is dropped, not
                // rounded, so the chip reads "1:15".
                s.lastSpeechEnd = 75.9;
            }),
         {"chip 1:15", "gap 8", "playback controls inset 0", "gap 8", "primary"}},
        {"an inline dock: no gap, controls inset 8",
         in(FooterMode::editor,
            [](auto& s) {
                s.editorOpen = true;
                s.voiceCount = 2;
                // An end that is not a number reads as "0:00", and the chip still appears.
                s.lastSpeechEnd = std::numeric_limits<double>::quiet_NaN();
                // The 8 points before the controls move from a gap element into the controls' own
                // inset, so the row is one element shorter.
                s.inlineDock = true;
            }),
         {"chip 0:00", "playback controls inset 8", "gap 8", "primary"}},
        {"voice counted without an editor is no chip",
         in(FooterMode::editor, [](auto& s) { s.voiceCount = 1; }),
         {"Narrate [N] ‹narrate› → n", "gap 8", "gap 8", "primary"}},
    });
    // The row adds no spacing of its own; distances come from the gap elements and insets. Any
    // other value would be added on top of them.
    EXPECT_EQ(footerHints::footer(in(FooterMode::editor)).spacing, 0);
    EXPECT_EQ(footerHints::footer(in(FooterMode::editor)).elements[0].button.help,
              "Narrate & draw over this capture  N");
}

// Only the lower end and NaN are changed to 0. The half second of 4.5 survives, as fractions are
// dropped later, when the clock text is made.
TEST(FooterHints, ChipDurationIgnoresNegativeAndNaN) {
    EXPECT_EQ(footerHints::chipDuration(-2), 0);
    EXPECT_EQ(footerHints::chipDuration(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(footerHints::chipDuration(4.5), 4.5);
}

// With no device waiting, the row leads to the shelf and to shortcuts or the manual code. A
// pending USB choice or a device from the tool turns it into capture buttons, and a code shown
// over USB leaves just the way back.
TEST(FooterHints, ConnectPage) {
    const QString screenshot = QStringLiteral("Screenshot [S] prominent ‹screenshot› → s");
    expectRows({
        {"code shown over USB",
         in(FooterMode::connect, [](auto& s) { s.pairingOverUSB = true; }),
         {"gap 8", "Back to USB [Esc] ‹back› → back"}},
        {"two USB devices, none chosen",
         in(FooterMode::connect, [](auto& s) { s.usbChoicePending = true; }),
         {screenshot, "Record [R] ‹record› → r"}},
        {"a devicectl device chosen",
         in(FooterMode::connect, [](auto& s) { s.devBoostSelected = true; }),
         {screenshot, "Open iPhone [R] ‹iphone› → r"}},
        {"launching the companion",
         in(FooterMode::connect,
            [](auto& s) {
                s.devBoostNeedsChoice = true;
                // Changes the title to "Opening…" and marks the button as loading, but does not
                // disable it.
                s.launching = true;
            }),
         {screenshot, "Opening… [R] ‹iphone› loading → r"}},
        {"nothing on the shelf, no invitation",
         in(FooterMode::connect),
         {"Shelf [1] ‹shelf› → browse(shelf)", "gap 8", "Shortcuts [?] → ?"}},
        {"four on the shelf and an invitation",
         in(FooterMode::connect,
            [](auto& s) {
                // The title gains "(4)"; at zero it is plain "Shelf", without brackets.
                s.shelfCount = 4;
                // An invitation puts "Manual Code" with P in the place of "Shortcuts" with ?.
                s.hasInvitation = true;
            }),
         {"Shelf (4) [1] ‹shelf› → browse(shelf)", "gap 8", "Manual Code [P] → p"}},
        {"code revealed",
         in(FooterMode::connect,
            [](auto& s) {
                s.hasInvitation = true;
                // Changes the title to "Hide Code" while the key and the command stay "p", so the
                // same key shows and hides.
                s.revealCode = true;
            }),
         {"Shelf [1] ‹shelf› → browse(shelf)", "gap 8", "Hide Code [P] → p"}},
    });
    const auto usb = footerHints::footer(in(FooterMode::connect, [](auto& s) { s.usbChoicePending = true; }));
    EXPECT_EQ(usb.elements[1].button.help, "Record screen  R");
    // The same key and command "r" stand at index 1 as in the USB row above, but here the help
    // speaks of launching the companion.
    const auto tool = footerHints::footer(in(FooterMode::connect, [](auto& s) { s.devBoostSelected = true; }));
    EXPECT_EQ(tool.elements[1].button.help, "Launch Glimmet Companion on iPhone  R");
}

// Covers the modes before and after a recording. Cancel hides as well here, through cancelAndHide,
// while the take rows send "escape". A size appears in the saving text once bytes are known.
TEST(CaptureControls, CaptureModes) {
    const QString cancel = QStringLiteral("Cancel [Esc] → cancelAndHide");
    expectRows({
        {"live", in(FooterMode::live), {"Screenshot [S] prominent ‹screenshot› → s", "Record [R] record ‹record› → r"}},
        {"live with a stack",
         in(FooterMode::live,
            [](auto& s) {
                s.liveStack = kSelected;
                // The number on the stack button. The stack comes first, with its own gap of 0
                // before "Screenshot".
                s.liveStackFiles = 3;
            }),
         {"stack 3 → tab", "gap 0", "Screenshot [S] prominent ‹screenshot› → s", "Record [R] record ‹record› → r"}},
        {"a locked USB device",
         in(FooterMode::live,
            [](auto& s) {
                s.usingUSB = true;
                // Disables both buttons just because usingUSB is set too. The next case sets the
                // delay alone, and both stay enabled.
                s.usbPreviewDelay = true;
            }),
         {"Screenshot [S] prominent ‹screenshot› disabled → s", "Record [R] record ‹record› disabled → r"}},
        {"USB delay while the companion is the source",
         in(FooterMode::live, [](auto& s) { s.usbPreviewDelay = true; }),
         {"Screenshot [S] prominent ‹screenshot› → s", "Record [R] record ‹record› → r"}},
        {"starting", in(FooterMode::startingRecording), {cancel, "Starting… [R] record ‹record› loading disabled → r"}},
        {"screenshot", in(FooterMode::capturingScreenshot), {cancel, "progress “Capturing Screenshot…”"}},
        {"saving, no bytes", in(FooterMode::finishingClip), {cancel, "progress “Saving Recording…”"}},
        {"saving, bytes",
         in(FooterMode::finishingClip, [](auto& s) { s.byteCount = 3'400'000; }),
         {cancel, "progress “Saving Recording · 3.4 MB”"}},
    });
}

// Zero and negative sizes give the plain label. Units are decimal, so 10,000,000,000,000 bytes is
// 10 TB, and the largest qint64, about 9.22 × 10^18, still fits as "9.22 EB".
TEST(CaptureControls, SavingLabelFormatsAnySize) {
    const std::pair<qint64, QString> cases[] = {
        {-5, "Saving Recording…"},
        {0, "Saving Recording…"},
        {1, "Saving Recording · 1 byte"},
        {10'000'000'000'000, "Saving Recording · 10 TB"},
        {std::numeric_limits<qint64>::max(), "Saving Recording · 9.22 EB"},
    };
    for (const auto& [bytes, label] : cases) EXPECT_EQ(captureControls::savingClipLabel(bytes), label) << bytes;
}

// The row while recording holds cancel, mic, freeze and finish. While narrating it holds cancel,
// playback for a clip, and finish.
TEST(CaptureControls, TakeRow) {
    const QString cancelRecording = QStringLiteral("Cancel [Esc] → escape");
    // A recording in full swing, reused by several cases. Its clock reads 165.4 - 100 = 65.4
    // seconds, shown as "1:05".
    const auto recording = [](FooterState& s) {
        s.recording = true;
        s.hasLiveTake = true;
        s.livePictureHasSize = true;
        s.recordingStartedAt = 100;
        s.now = 165.4;
    };
    expectRows({
        {"recording",
         in(FooterMode::recording, recording),
         {cancelRecording, "gap 4", "mic Narrate → n", "spacer 6", "freeze Freeze → space", "gap 4",
          "Finish [↩] recording ‹stop› 1:05 → r"}},
        {"recording with the mic on, frozen",
         in(FooterMode::recording,
            [&](auto& s) {
                // Must come before the changes below, since it sets livePictureHasSize to true and
                // would undo the false.
                recording(s);
                s.micExists = s.micActive = true;
                s.frozen = true;
                // Without a size "Freeze" is disabled, yet a frozen picture must still offer "Go
                // Live", or the user could not leave the freeze.
                s.livePictureHasSize = false;
            }),
         {cancelRecording, "gap 4", "mic on Mute microphone → n", "spacer 6", "freeze frozen Go Live → space", "gap 4",
          "Finish [↩] recording ‹stop› 1:05 → r"}},
        {"no live take, no picture yet, no start",
         in(FooterMode::recording, [](auto& s) { s.recording = true; }),
         {cancelRecording, "gap 4", "mic Narrate disabled → n", "spacer 6", "freeze Freeze disabled → space", "gap 4",
          "Finish [↩] recording ‹stop› 0:00 → r"}},
        {"a mic starting during the recording",
         in(FooterMode::recording,
            [&](auto& s) {
                recording(s);
                // A mic that exists but is still starting disables its own button. It is not yet
                // "on", and freezing and finishing stay possible.
                s.micExists = s.micPending = true;
            }),
         {cancelRecording, "gap 4", "mic Narrate disabled → n", "spacer 6", "freeze Freeze → space", "gap 4",
          "Finish [↩] recording ‹stop› 1:05 → r"}},
        {"narrating a recording",
         in(FooterMode::narrating,
            [](auto& s) {
                s.editorOpen = true;
                // The .mp4 brings the playback element into the row; the .png in the next case
                // leaves it out, although the editor is open in both.
                s.currentFile = "/c/clip.mp4";
                s.editorStart = 2;
                // 9.5 - 2 = 7.5 seconds since the take began, shown as "0:07".
                s.editorTime = 9.5;
            }),
         {"Cancel [Esc] → escape", "gap 4", "clip playback", "gap 4", "Finish [↩] recording ‹stop› 0:07 → n"}},
        {"narrating a screenshot",
         in(FooterMode::narrating,
            [](auto& s) {
                s.editorOpen = true;
                s.currentFile = "/c/shot.png";
            }),
         {"Cancel [Esc] → escape", "gap 4", "Finish [↩] recording ‹stop› 0:00 → n"}},
        {"the mic being requested",
         in(FooterMode::narrating,
            [](auto& s) {
                s.currentFile = "/c/shot.png";
                // While the mic is being requested the finish button reads "Starting Mic…",
                // loading and disabled. With no editor open the clock stays at "0:00".
                s.micExists = s.micPending = s.requesting = true;
            }),
         {"Cancel [Esc] → escape", "gap 4", "Starting Mic… [↩] recording ‹stop› 0:00 loading disabled → n"}},
    });
    // Indexes used below: 0 cancel, 2 mic, 4 freeze and 6 finish, with gaps and a spacer between
    // them.
    const auto row = captureControls::takeActions(in(FooterMode::recording, [&](auto& s) {
        recording(s);
        s.micExists = s.micActive = true;
    }));
    EXPECT_EQ(row[0].button.help, "Discard this recording  Esc");
    EXPECT_EQ(row[2].button.help, "Mute microphone  N");
    EXPECT_TRUE(row[2].micOutline);
    EXPECT_EQ(row[4].button.help, "Freeze the picture and keep recording  Space");
    EXPECT_EQ(row[6].button.help, "Finish recording and narration  ↩ or R");
    // While recording, the outline belongs to the mic button. A narration row has no mic button,
    // so there it is on finish.
    EXPECT_FALSE(row[6].micOutline);
    const auto take =
        captureControls::takeActions(in(FooterMode::narrating, [](auto& s) { s.micExists = s.micActive = true; }));
    EXPECT_EQ(take[0].button.help, "Discard this narration take  Esc");
    // Finish is taken with last(), because the length of the row depends on whether playback is
    // shown.
    EXPECT_EQ(take.last().button.help, "Finish and save narration  ↩ or N");
    EXPECT_TRUE(take.last().micOutline);
}

// The match is case-sensitive and looks at the end of the name: "a.PNG", a file called "png"
// without a dot, and "a.png.mp4" all fail it.
TEST(CaptureControls, PngIsTheExactExtension) {
    const std::pair<const char*, bool> cases[] = {
        {"/c/a.png", true}, {"/c/a.PNG", false}, {"/c/a.mp4", false},
        {"", false},        {"/c/png", false},   {"/c/a.png.mp4", false},
    };
    for (const auto& [file, png] : cases) EXPECT_EQ(captureControls::isPngFile(file), png) << file;
}

// Clock texts drop fractions and have no hours: 3725 seconds is 62 × 60 + 5, so "62:05". Negative,
// non-finite and hugely large values give "0:00" instead of being turned into an integer.
TEST(CaptureControls, ClockAndElapsed) {
    const std::pair<double, const char*> clocks[] = {
        {0, "0:00"},
        {59.99, "0:59"},
        {61, "1:01"},
        {75.9, "1:15"},
        {3725, "62:05"},
        {-3, "0:00"},
        {std::numeric_limits<double>::quiet_NaN(), "0:00"},
        {std::numeric_limits<double>::infinity(), "0:00"},
        {1e300, "0:00"},
    };
    for (const auto& [seconds, text] : clocks) EXPECT_EQ(ClipReview::formatClock(seconds), text) << seconds;

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        FooterState state;
        double elapsed;
    };
    // The order matters: the entry at index 3, whose start is NaN, is used again after the loop.
    // Differences below zero, NaN and infinity count as 0.
    const Case cases[] = {
        {"recording",
         in(FooterMode::recording, [](auto& s) { s.recording = true, s.recordingStartedAt = 10, s.now = 12.5; }), 2.5},
        {"recording without a start", in(FooterMode::recording, [](auto& s) { s.recording = true, s.now = 12.5; }), 0},
        {"a start in the future",
         in(FooterMode::recording, [](auto& s) { s.recording = true, s.recordingStartedAt = 20, s.now = 12.5; }), 0},
        {"a start that is not a number",
         in(FooterMode::recording, [&](auto& s) { s.recording = true, s.recordingStartedAt = nan, s.now = 1; }), 0},
        {"an endless clock",
         in(FooterMode::recording, [&](auto& s) { s.recording = true, s.recordingStartedAt = 0, s.now = inf; }), 0},
        {"narration in the editor",
         in(FooterMode::narrating, [](auto& s) { s.editorOpen = true, s.editorTime = 7, s.editorStart = 3; }), 4},
        {"narration before its start",
         in(FooterMode::narrating, [](auto& s) { s.editorOpen = true, s.editorTime = 2, s.editorStart = 3; }), 0},
        {"narration without an editor", in(FooterMode::narrating, [](auto& s) { s.editorTime = 7; }), 0},
    };
    // Exact comparison of doubles works because these values have exact binary forms, such as 12.5
    // - 10 = 2.5.
    for (const Case& c : cases) EXPECT_EQ(captureControls::finishElapsed(c.state), c.elapsed) << c.name;
    EXPECT_EQ(captureControls::takeActions(cases[3].state).last().button.elapsed, "0:00");
}

// One element carries two buttons. Their commands differ by case alone: "n" continues the
// narration and "N", typed with Shift, removes it.
TEST(CaptureControls, NarrationChipTexts) {
    const FooterElement chip = captureControls::narrationChip(75.9);
    EXPECT_EQ(chip.text, "1:15");
    EXPECT_EQ(chip.button.accessibleName, "Continue narration, 1:15");
    EXPECT_EQ(chip.button.help, "Continue narration from end  N");
    EXPECT_EQ(chip.button.command, FooterCommand::action("n"));
    EXPECT_EQ(chip.secondary.help, "Remove narration  Shift+N");
    EXPECT_EQ(chip.secondary.command, FooterCommand::action("N"));
}
