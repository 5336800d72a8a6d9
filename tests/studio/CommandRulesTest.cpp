/*
 * Checks, as tables, which Command comes out of resolveCommand for a key or menu id in a given
 * application state. A case pairs a CommandContext with an id and the exact Command expected.
 * Contexts start from a page through on() and get their flags through with(), while is, flagged,
 * browse and move build the results. The first table covers states that take the keys over, such
 * as an open chooser or a recording; the second covers what the ids do on each page once nothing
 * is in the way.
 */
#include "studio/CommandRules.h"

#include <gtest/gtest.h>

using namespace glimmet;
using A = CommandAction;

namespace {

// The expected Command is compared as a whole, so fields that an action makes no use of must hold
// their neutral values too. The name goes into the failure message and is the quickest way to find
// the row.
struct Case {
    const char* name;
    CommandContext context;
    const char* id;
    Command expected;
};

// The neutral values are the home page, an amount of 0, no flag and clamping on. An action that
// comes back with any of them changed fails its case.
Command is(A action) { return Command{action, Page::home, 0, false, true}; }
// What the flag means depends on the action: backwards for switchView, the alternate form for
// share, and recording rather than a still for capture.
Command flagged(A action, bool flag) { return Command{action, Page::home, 0, flag, true}; }
Command browse(Page page) { return Command{A::browse, page, 0, false, true}; }
// The extend argument travels in the same field that flagged() sets. Clamp is on for the arrow ids
// and off for previous and next, so left and previous both move by -1 and differ in clamp alone.
Command move(int amount, bool extend, bool clamp = true) { return Command{A::move, Page::home, amount, extend, clamp}; }
// A default Command is the answer for an id that is unknown or swallowed by the current state.
const Command nothing{};

CommandContext on(Page page) {
    CommandContext c;
    c.page = page;
    return c;
}
// The context is taken by value, so the shared constants stay as they are and a case can build on
// one of them, adding or clearing a flag, without affecting the others.
template <typename F>
CommandContext with(CommandContext c, F change) {
    change(c);
    return c;
}

// The contexts below are copied from this one, so it has to be defined first: within one source
// file such constants are initialised from top to bottom.
const CommandContext kHome = on(Page::home);
const CommandContext kHelp = with(kHome, [](auto& c) { c.shortcuts = true; });
const CommandContext kChooser = with(kHome, [](auto& c) { c.chooserOpen = true; });
// A recording sets busy as well. That makes the order of the rules matter: if busy were looked at
// first, enter or r could no longer stop the recording. Here companionLive marks the wireless
// kind, and the USB one below has flags of its own, which decide what escape cancels.
const CommandContext kWirelessRecording =
    with(kHome, [](auto& c) { c.busy = c.recording = c.hasLiveTake = c.companionLive = true; });
const CommandContext kUSBRecording =
    with(kHome, [](auto& c) { c.busy = c.recording = c.hasLiveTake = c.usingUSB = c.usbRecording = true; });
// Busy without recording is a screenshot under way. Escape cancels it and hides, and the other ids
// tried on it do nothing.
const CommandContext kScreenshotBusy = with(kHome, [](auto& c) { c.busy = true; });
// This also has an editor and a selection, so n would start talking by the page rules as well. The
// cases for enter and escape show that the narration rules are the ones in force.
const CommandContext kNarrating =
    with(on(Page::editor), [](auto& c) { c.narrating = c.hasEditor = c.selectedSet = true; });
// A still has a selection but no editor, so z and x go to stillUndo and stillClear, and the trim
// and timeline ids do nothing.
const CommandContext kStill = with(on(Page::editor), [](auto& c) {
    c.selectedSet = c.canCopy = true;
    c.currentFileExtension = "png";
});
// A clip differs from the still in hasEditor and the mp4 extension. With them z and x act on the
// editor, space plays, and the trim and timeline ids work.
const CommandContext kClip = with(on(Page::editor), [](auto& c) {
    c.selectedSet = c.canCopy = c.hasEditor = true;
    c.currentFileExtension = "mp4";
});
// A filled gallery needs idsEmpty cleared. A bare on(Page::trash) leaves it at its default and
// serves as the empty gallery, where delete does nothing.
const CommandContext kShelf = with(on(Page::shelf), [](auto& c) {
    c.selectedSet = c.canCopy = true;
    c.idsEmpty = false;
});
// USB is in use but nothing records and busy is not set, so s and d are held back by the pairing
// alone.
const CommandContext kPairingOverUSB = with(kHome, [](auto& c) { c.pairingOverUSB = c.usingUSB = true; });

}  // namespace

// The fixture is empty and exists to tie both tables to the one test body below. A new rule
// therefore needs just another row.
class Dispatcher : public ::testing::TestWithParam<Case> {};

TEST_P(Dispatcher, Resolves) {
    const Case& c = GetParam();
    EXPECT_EQ(resolveCommand(c.context, QString::fromUtf8(c.id)), c.expected) << c.name;
}

// When several states hold at once, the chooser answers before help, and help before a recording:
// escape during a wireless recording closes whichever of the two is open, and cancels the
// recording if neither is. An id with no rule for the recording, such as back, ends at the busy
// check and does nothing. Clearing hasLiveTake shows where the take's keys part from the rest: r
// still stops the recording, while n is swallowed. Narration turns both n and enter into talk and
// lets no page command such as f through.
INSTANTIATE_TEST_SUITE_P(
    Precedence, Dispatcher,
    ::testing::Values(
        Case{"help toggles", kHome, "?", is(A::toggleHelp)},
        Case{"help ignored while busy", kWirelessRecording, "?", nothing},
        Case{"help ignored while narrating", kNarrating, "?", nothing},
        Case{"escape closes chooser first", with(kWirelessRecording, [](auto& c) { c.chooserOpen = true; }), "escape",
             is(A::closeChooser)},
        Case{"back closes chooser", kChooser, "back", is(A::closeChooser)},
        Case{"escape closes help even while recording", with(kWirelessRecording, [](auto& c) { c.shortcuts = true; }),
             "escape", is(A::closeHelp)},
        Case{"chooser before help", with(kHelp, [](auto& c) { c.chooserOpen = true; }), "escape", is(A::closeChooser)},
        Case{"pairing over usb ignores s", kPairingOverUSB, "s", nothing},
        Case{"pairing over usb ignores d", kPairingOverUSB, "d", nothing},
        Case{"pairing over usb p toggles code off", kPairingOverUSB, "p", is(A::toggleCodeAndListen)},
        Case{"enter stops a recording", kWirelessRecording, "enter", is(A::stopRecording)},
        Case{"enter finishes narration", kNarrating, "enter", is(A::talk)},
        Case{"n toggles the take mic", kWirelessRecording, "n", is(A::takeToggleMic)},
        Case{"space freezes", kUSBRecording, "space", is(A::takeToggleFreeze)},
        Case{"z undoes the take mark", kWirelessRecording, "z", is(A::takeUndo)},
        Case{"x clears the take", kWirelessRecording, "x", is(A::takeClear)},
        Case{"r stops", kUSBRecording, "r", is(A::stopRecording)},
        Case{"r stops without a take", with(kWirelessRecording, [](auto& c) { c.hasLiveTake = false; }), "r",
             is(A::stopRecording)},
        Case{"n without a take is busy", with(kWirelessRecording, [](auto& c) { c.hasLiveTake = false; }), "n",
             nothing},
        Case{"escape cancels usb recording", kUSBRecording, "escape", is(A::cancelUSBRecording)},
        Case{"escape cancels wireless recording", kWirelessRecording, "escape", is(A::cancelWirelessRecording)},
        Case{"back during a recording is busy", kWirelessRecording, "back", nothing},
        Case{"escape cancels a screenshot", kScreenshotBusy, "escape", is(A::cancelAndHide)},
        Case{"busy swallows capture", kScreenshotBusy, "s", nothing},
        Case{"busy swallows navigation", kScreenshotBusy, "f", nothing},
        Case{"narration n finishes", kNarrating, "n", is(A::talk)},
        Case{"narration z", kNarrating, "z", is(A::editorUndo)},
        Case{"narration x", kNarrating, "x", is(A::editorClear)},
        Case{"narration escape cancels", kNarrating, "escape", is(A::cancelVoice)},
        Case{"narration swallows others", kNarrating, "f", nothing}));

// Ids are case-sensitive: n talks, N removes narration and S is unknown. z reaches an open editor
// even from home, while x needs the editor page; without an editor or a selected still, z falls
// back on the store if that can undo, and x does nothing. Up and down move by 3, left and right by
// 1. t and h avoid leading to the page already shown, so t on trash goes to the shelf and h on
// shared does too. For p, a live companion outranks the USB source: with both set and an
// invitation present, the result is toggleCode.
INSTANTIATE_TEST_SUITE_P(
    PageCommands, Dispatcher,
    ::testing::Values(
        Case{"t writes in editor", kStill, "t", is(A::toggleWriting)},
        Case{"t without selection does nothing", on(Page::editor), "t", nothing},
        Case{"t on trash goes to shelf", on(Page::trash), "t", browse(Page::shelf)},
        Case{"t on shelf goes to trash", kShelf, "t", browse(Page::trash)},
        Case{"t on shared goes to trash", on(Page::recent), "t", browse(Page::trash)},
        Case{"t on home does nothing", kHome, "t", nothing},
        Case{"N removes narration", kClip, "N", is(A::removeNarration)},
        Case{"N on home does nothing", kHome, "N", nothing}, Case{"n talks in editor", kStill, "n", is(A::talk)},
        Case{"z undoes the editor", kClip, "z", is(A::editorUndo)},
        Case{"x clears the editor", kClip, "x", is(A::editorClear)},
        Case{"z with editor on home", with(kHome, [](auto& c) { c.hasEditor = true; }), "z", is(A::editorUndo)},
        Case{"x with editor off the editor page", with(kShelf, [](auto& c) { c.hasEditor = true; }), "x", nothing},
        Case{"z undoes a still mark", kStill, "z", is(A::stillUndo)},
        Case{"x clears still marks", kStill, "x", is(A::stillClear)},
        Case{"z in gallery undoes the store", with(kShelf, [](auto& c) { c.storeCanUndo = true; }), "z",
             is(A::storeUndo)},
        Case{"z with nothing to undo", kShelf, "z", nothing},
        Case{"x in gallery does nothing", with(kShelf, [](auto& c) { c.storeCanUndo = true; }), "x", nothing},
        Case{"z in editor without media undoes the store",
             with(on(Page::editor), [](auto& c) { c.storeCanUndo = true; }), "z", is(A::storeUndo)},
        Case{"x in editor without media", on(Page::editor), "x", nothing},
        Case{"tab", kHome, "tab", flagged(A::switchView, false)},
        Case{"backtab", kHome, "backtab", flagged(A::switchView, true)},
        Case{"space plays the clip", kClip, "space", is(A::togglePlayback)},
        Case{"space on home does nothing", kHome, "space", nothing},
        Case{"previous", kStill, "previous", move(-1, false, false)},
        Case{"next", kStill, "next", move(1, false, false)}, Case{"left", kShelf, "left", move(-1, false)},
        Case{"extend right", kShelf, "extend-right", move(1, true)}, Case{"up", kShelf, "up", move(-3, false)},
        Case{"extend down", kShelf, "extend-down", move(3, true)},
        Case{"select all", kShelf, "selectAll", is(A::selectAll)},
        Case{"alternate copy", kStill, "alternateCopy", flagged(A::share, true)},
        Case{"alternate copy needs something", kHome, "alternateCopy", nothing},
        Case{"w toggles timeline", kClip, "w", is(A::toggleTimeline)}, Case{"w without editor", kStill, "w", nothing},
        Case{"c copies", kStill, "c", flagged(A::share, false)},
        Case{"enter copies", kShelf, "enter", flagged(A::share, false)},
        Case{"enter on empty pill shows", on(Page::pill), "enter", is(A::show)},
        Case{"enter on home with nothing", kHome, "enter", nothing},
        Case{"h on shared goes to shelf", on(Page::recent), "h", browse(Page::shelf)},
        Case{"h on shelf goes to shared", kShelf, "h", browse(Page::recent)},
        Case{"h on home does nothing", kHome, "h", nothing},
        Case{"p connected shows QR", with(kHome, [](auto& c) { c.phaseConnected = true; }), "p", is(A::showQR)},
        Case{"p with invitation toggles code", with(kHome, [](auto& c) { c.invitationSet = true; }), "p",
             is(A::toggleCode)},
        Case{"p with nothing", kHome, "p", nothing},
        Case{"p usb source", with(kHome, [](auto& c) { c.usingUSB = true; }), "p", is(A::toggleCodeAndListen)},
        Case{"p usb but companion live",
             with(kHome, [](auto& c) { c.usingUSB = c.companionLive = c.invitationSet = true; }), "p",
             is(A::toggleCode)},
        Case{"p in gallery does nothing", with(kShelf, [](auto& c) { c.invitationSet = true; }), "p", nothing},
        Case{"p in editor does nothing", with(kStill, [](auto& c) { c.invitationSet = true; }), "p", nothing},
        Case{"trim start", kClip, "[", is(A::trimStart)}, Case{"trim end", kClip, "]", is(A::trimEnd)},
        Case{"trim reset", kClip, "\\", is(A::trimReset)}, Case{"trim on still", kStill, "[", nothing},
        Case{"m plays memo", kHome, "m", is(A::playMemo)},
        Case{"o toggles marks", with(kClip, [](auto& c) { c.editorInkHasMarks = true; }), "o", is(A::toggleMarks)},
        Case{"o on clip without marks", kClip, "o", nothing},
        Case{"o shows original", with(kStill, [](auto& c) { c.stillCanUndo = true; }), "o", is(A::toggleOriginal)},
        Case{"o on unmarked still", kStill, "o", nothing}, Case{"s captures", kHome, "s", flagged(A::capture, false)},
        Case{"r records", kShelf, "r", flagged(A::capture, true)},
        Case{"d cycles on home", kHome, "d", is(A::cycleSource)}, Case{"d elsewhere", kStill, "d", nothing},
        Case{"f closes gallery", kShelf, "f", is(A::closeShelf)},
        Case{"f opens gallery", kHome, "f", browse(Page::shelf)},
        Case{"delete in editor", kStill, "delete", is(A::removeCapture)},
        Case{"delete in gallery", kShelf, "delete", is(A::deleteThoughts)},
        Case{"delete in empty gallery", on(Page::trash), "delete", nothing},
        Case{"shelf save", kStill, "shelfSave", is(A::saveToShelf)},
        Case{"restore", on(Page::trash), "restore", is(A::saveToShelf)},
        Case{"open in gallery", kShelf, "open", is(A::openSelected)},
        Case{"open without selection", on(Page::shelf), "open", nothing},
        Case{"discard", kStill, "discard", is(A::discardDraft)},
        Case{"1 on shelf still browses", kShelf, "1", browse(Page::shelf)}, Case{"2", kHome, "2", browse(Page::recent)},
        Case{"3", kHome, "3", browse(Page::trash)}, Case{"escape goes back", kStill, "escape", is(A::goBack)},
        Case{"back goes back", kShelf, "back", is(A::goBack)}, Case{"unknown id", kHome, "q", nothing},
        Case{"case matters", kHome, "S", nothing}));
