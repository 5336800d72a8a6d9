/*
 * Turns a key id and a snapshot of the state into one Command, without carrying it out.
 * resolveCommand first goes through the situations that override the page, such as an open
 * chooser, a recording or a narration, and the first match wins. What is left goes to pageCommand,
 * which decides by page, editor and selection. Where no rule applies, the result is a default
 * Command.
 */
#include "studio/CommandRules.h"

namespace glimmet {

namespace {

Command make(CommandAction action) { return Command{action, Page::home, 0, false, true}; }
// The flag tells two forms of one action apart: backtab from tab, "r" from "s", alternateCopy from
// a plain copy.
Command withFlag(CommandAction action, bool flag) { return Command{action, Page::home, 0, flag, true}; }
Command browseTo(Page page) { return Command{CommandAction::browse, page, 0, false, true}; }
Command moveBy(int amount, bool extend, bool clamp = true) {
    return Command{CommandAction::move, Page::home, amount, extend, clamp};
}

Command pageCommand(const CommandContext& c, const QString& id) {
    using A = CommandAction;
    const bool gallery = isGalleryPage(c.page);
    const bool editorPage = c.page == Page::editor;

    if (id == "t") {
        // Writing is tested first, so an editor page with a selected thought never gets to the
        // switch between trash and shelf.
        if (c.selectedSet && editorPage) return make(A::toggleWriting);
        if (gallery) return browseTo(c.page == Page::trash ? Page::shelf : Page::trash);
        return {};
    }
    if (id == "N") return editorPage ? make(A::removeNarration) : Command{};
    if (id == "n") return editorPage ? make(A::talk) : Command{};
    if (id == "z" || id == "x") {
        const bool z = id == "z";
        // With an editor open, "z" undoes there from any page, while "x" clears only on the editor
        // page. So storeUndo is reached only without an editor, and on the editor page a png's
        // stillUndo comes before it.
        if (c.hasEditor && (z || editorPage)) return make(z ? A::editorUndo : A::editorClear);
        if (!c.hasEditor && editorPage && c.currentFileExtension == "png")
            return make(z ? A::stillUndo : A::stillClear);
        if (z && c.storeCanUndo) return make(A::storeUndo);
        return {};
    }
    if (id == "tab" || id == "backtab") return withFlag(A::switchView, id == "backtab");
    if (id == "space") return editorPage && c.hasEditor ? make(A::togglePlayback) : Command{};
    // Only previous and next turn clamp off; the arrow moves below leave it on.
    if (id == "previous") return moveBy(-1, false, false);
    if (id == "next") return moveBy(1, false, false);
    const bool extend = id.startsWith("extend-");
    // "extend-left" loses its seven-character prefix and becomes a move by -1 with the flag set.
    // An id that is no direction falls through to the rules below.
    const QString direction = extend ? id.mid(7) : id;
    if (direction == "left") return moveBy(-1, extend);
    if (direction == "right") return moveBy(1, extend);
    if (direction == "up") return moveBy(-3, extend);
    if (direction == "down") return moveBy(3, extend);
    if (id == "selectAll") return make(A::selectAll);
    if (id == "alternateCopy") return c.canCopy ? withFlag(A::share, true) : Command{};
    if (id == "w") return editorPage && c.hasEditor ? make(A::toggleTimeline) : Command{};
    if (id == "c" || id == "enter") {
        // Copying comes first, so enter on the pill page shows the window only when there is
        // nothing to copy.
        if (c.canCopy) return withFlag(A::share, false);
        if (id == "enter" && c.page == Page::pill) return make(A::show);
        return {};
    }
    if (id == "h") return gallery ? browseTo(c.page == Page::recent ? Page::shelf : Page::recent) : Command{};
    if (id == "p") {
        if (c.page != Page::home) return {};
        // Over USB with no live companion, "p" skips both tests and goes straight to
        // toggleCodeAndListen. Otherwise a connected phase wins over an invitation.
        if (!c.usingUSB || c.companionLive) {
            if (c.phaseConnected) return make(A::showQR);
            if (c.invitationSet) return make(A::toggleCode);
            return {};
        }
        return make(A::toggleCodeAndListen);
    }
    if (id == "[") return c.hasEditor ? make(A::trimStart) : Command{};
    if (id == "]") return c.hasEditor ? make(A::trimEnd) : Command{};
    if (id == "\\") return c.hasEditor ? make(A::trimReset) : Command{};
    if (id == "m") return make(A::playMemo);
    if (id == "o") {
        // An open editor settles "o" by itself: without ink marks nothing happens, even if the
        // still could be undone.
        if (c.hasEditor) return c.editorInkHasMarks ? make(A::toggleMarks) : Command{};
        if (editorPage && c.stillCanUndo) return make(A::toggleOriginal);
        return {};
    }
    if (id == "s" || id == "r") return withFlag(A::capture, id == "r");
    if (id == "d") return c.page == Page::home ? make(A::cycleSource) : Command{};
    if (id == "f") return gallery ? make(A::closeShelf) : browseTo(Page::shelf);
    if (id == "delete") {
        if (editorPage) return make(A::removeCapture);
        if (gallery && !c.idsEmpty) return make(A::deleteThoughts);
        return {};
    }
    if (id == "shelfSave" || id == "restore") return make(A::saveToShelf);
    if (id == "open") return gallery && c.selectedSet ? make(A::openSelected) : Command{};
    if (id == "discard") return make(A::discardDraft);
    if (id == "1") return browseTo(Page::shelf);
    if (id == "2") return browseTo(Page::recent);
    if (id == "3") return browseTo(Page::trash);
    if (id == "back" || id == "escape") return make(A::goBack);
    return {};
}

}  // namespace

// The order of the rules is part of the result, so moving one can change what a key does. Enter is
// resolved again as "r" during a recording, else as "n" during a narration, and so obeys every
// rule those keys do. Neither is "enter", so the call nests only once.
Command resolveCommand(const CommandContext& c, const QString& id) {
    using A = CommandAction;
    // "back" counts as escape for the chooser and the help panel only; the recording, busy and
    // narration rules below match "escape" alone.
    const bool escape = id == "escape" || id == "back";

    // 1.-3. The help panel and the device chooser.
    if (id == "?") return c.busy || c.narrating ? Command{} : make(A::toggleHelp);
    // With the chooser and the help both open, the first escape closes the chooser and the next
    // one the help.
    if (escape && c.chooserOpen) return make(A::closeChooser);
    if (escape && c.shortcuts) return make(A::closeHelp);
    // 4. Pairing the companion while a USB picture is live.
    if (c.pairingOverUSB && (id == "s" || id == "r" || id == "d")) return {};
    // 5.
    if (id == "enter" && (c.recording || c.narrating))
        return resolveCommand(c, c.recording ? QStringLiteral("r") : QStringLiteral("n"));
    // 6. The live take during a recording.
    if (c.recording && c.hasLiveTake) {
        // These four keys belong to the live take even while busy is set. Other keys fall through,
        // which lets "r" and "escape" reach the rules that end a recording.
        if (id == "n") return make(A::takeToggleMic);
        if (id == "space") return make(A::takeToggleFreeze);
        if (id == "z") return make(A::takeUndo);
        if (id == "x") return make(A::takeClear);
    }
    // 7.-9.
    if (id == "r" && c.recording) return make(A::stopRecording);
    // Stands before the busy rule, so with both set, escape cancels the recording and does not
    // hide anything.
    if (id == "escape" && c.recording) return make(c.usbRecording ? A::cancelUSBRecording : A::cancelWirelessRecording);
    if (id == "escape" && c.busy) return make(A::cancelAndHide);
    // 10.
    if (c.busy) return {};
    // 11.
    if (c.narrating) {
        // During a narration "n" gives talk on any page, though pageCommand would ask for the
        // editor page. Keys not listed here are dropped and never reach pageCommand.
        if (id == "n") return make(A::talk);
        if (id == "z") return c.hasEditor ? make(A::editorUndo) : Command{};
        if (id == "x") return c.hasEditor ? make(A::editorClear) : Command{};
        if (id == "escape") return make(A::cancelVoice);
        return {};
    }
    // 12.
    return pageCommand(c, id);
}

}  // namespace glimmet
