/*
 * Lists the keyboard shortcuts that apply in a given context and moves a highlight through that
 * list. shortcutRows appends the rows in a fixed order: those of the gallery or of the other
 * pages, then copying, page switching, selection and the show-or-hide chord. movedHighlight finds
 * the current row by its id, so an id must not occur twice in one list. Both work from their
 * arguments alone.
 */
#include "studio/ShortcutRows.h"

#include "platform/PlatformText.h"

namespace glimmet {

QList<ShortcutItem> shortcutRows(const ShortcutContext& c) {
    QList<ShortcutItem> rows;
    auto add = [&rows](const QString& id, const QString& title, const QString& key) {
        rows.append(ShortcutItem{id, title, platformText(key)});
    };
    const bool gallery = isGalleryPage(c.page);
    const bool editor = c.page == Page::editor;

    if (gallery) {
        if (c.selectedSet) add("open", "Open in Editor", "Space");
        add("tab", "Next section", "Tab");
        add("backtab", "Previous section", "⇧Tab");
    } else {
        if (editor) {
            add("tab", c.companionLive || c.usingUSB ? "Show Live" : "Connect device", "Tab");
        } else if (c.hasLiveStack) {
            add("tab", "Resume editing", "Tab");
        }
        if (editor && c.selectedFileCount > 1) {
            add("previous", "Previous capture", "←");
            add("next", "Next capture", "→");
        }
        // The preview delay holds back the capture rows only while USB is the source in use.
        if (c.canCapture && (!c.usingUSB || !c.usbPreviewDelay)) {
            add("s", "Take screenshot", "S");
            add("r", c.companionLive || c.usingUSB || c.usbNeedsChoice ? "Record" : "Open iPhone", "R");
        }
        if (editor) {
            // An editor that is not ready yet hides both Play and Narrate. With no editor at all,
            // Narrate stays and Play does not.
            if (c.hasEditor && c.editorReady) add("space", c.editorPlaying ? "Pause" : "Play", "Space");
            add("t", c.noteEmpty ? "Add note" : "Edit note", "T");
            if (!c.hasEditor || c.editorReady) add("n", c.editorHasVoice ? "Continue narration" : "Narrate", "N");
        } else {
            if (!c.busy && !c.narrating && !c.pairingOverUSB && c.liveSourceCount > 1) add("d", "Switch device", "D");
            // With USB in use and no live companion, P switches between pairing and the USB
            // preview. Otherwise it concerns the pairing or QR code, and needs an invitation or a
            // connected phone.
            if (!c.usingUSB || c.companionLive) {
                if (c.invitationSet || c.phaseConnected) {
                    add("p",
                        c.phaseConnected ? "Show QR code"
                        : c.revealCode   ? "Hide pairing code"
                                         : "Show pairing code",
                        "P");
                }
            } else {
                add("p", c.pairingOverUSB ? "Return to USB preview" : "Pair iPhone", "P");
            }
        }
    }

    if (c.canCopy) add("enter", c.defaultCopyLabel, "↩");
    if (c.canCopy && c.copyTargetsHaveMarks)
        add("alternateCopy", c.includeAgentDetails ? "Copy Without Details" : "Copy for Agent", "⌥↩");
    if (c.canCopy && c.page != Page::shelf)
        add("shelfSave", c.page == Page::trash ? "Restore to Shelf" : "Save to Shelf", "⇧↩");
    if (c.page != Page::shelf) add("1", "Shelf", "1");
    if (c.page != Page::recent) add("2", "Shared", "2");
    if (c.page != Page::trash) add("3", "Trash", "3");

    if (gallery && c.selectedDisplayedIndex) {
        const int i = *c.selectedDisplayedIndex;
        static const struct {
            int offset;
            const char* name;
            const char16_t* arrow;
        } directions[] = {{-1, "left", u"←"}, {1, "right", u"→"}, {-3, "up", u"↑"}, {3, "down", u"↓"}};
        for (const auto& d : directions) {
            // Up and down move by three entries, left and right by one, and a direction that
            // leaves the list gets no row. At index 1 of 5, left (0), right (2) and down (4) are
            // offered, while up (-2) is skipped.
            if (i + d.offset < 0 || i + d.offset >= c.displayedCount) continue;
            const QString name = QString::fromLatin1(d.name);
            const QString arrow = QString::fromUtf16(d.arrow);
            add(name, "Move " + name, arrow);
            add("extend-" + name, "Extend selection " + name, "⇧" + arrow);
        }
        add("selectAll", "Select all", "⌘A");
        add("delete", c.page == Page::trash ? "Delete permanently" : "Move to Trash", "⌘⌫");
    }

    if (c.editingDraft) add("discard", "Discard entire draft", "⌘⌫");
    // While a draft is edited ⌘⌫ discards all of it, so deleting one capture moves to ⇧⌘⌫ and is
    // offered only when at least two files are selected.
    if (editor && c.selectedExists && !(c.editingDraft && c.selectedFileCount < 2))
        add("delete", "Delete current capture", c.editingDraft ? "⇧⌘⌫" : "⌘⌫");
    add("escape", c.page != Page::home || c.revealCode ? "Back" : "Hide Glimmet", "Esc");
    add("changeChord", "Change show or hide shortcut", c.changingShortcut ? "Press shortcut…" : c.chord.shownLabel());
    // Also offered for the default chord when there is an issue with the shortcut.
    if (!(c.chord == Chord::defaultChord() && c.shortcutIssue.isEmpty()))
        add("resetChord", "Reset shortcut", Chord::defaultChord().shownLabel());
    return rows;
}

std::optional<QString> movedHighlight(const QList<ShortcutItem>& rows, const QString& highlighted, int delta) {
    if (rows.isEmpty()) return std::nullopt;
    qsizetype i = -1;
    for (qsizetype at = 0; at < rows.size(); ++at) {
        if (!highlighted.isEmpty() && rows[at].id == highlighted) {
            i = at;
            break;
        }
    }
    // Without a known highlight, moving forward starts at the first row (-1 + 1 = 0) and moving
    // back by one lands on the last.
    if (i < 0) i = delta > 0 ? -1 : 0;
    const qsizetype count = rows.size();
    // The remainder of a negative number is negative in C++, so count is added and the remainder
    // taken again. With 5 rows, going back from 0 gives -1, then 4.
    return rows.at(((i + delta) % count + count) % count).id;
}

}  // namespace glimmet
