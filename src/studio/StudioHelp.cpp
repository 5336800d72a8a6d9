/*
 * Turns the studio's current state into shortcut rows and runs the row that is picked.
 * shortcutItems() copies the state into a plain context, from which shortcutRows() works out the
 * list. Running a row or moving the highlight builds that list afresh, so both go by the state at
 * that moment, not by rows built earlier.
 */
#include "studio/Studio.h"

#include "store/AppSettings.h"
#include "sharing/ShareShelf.h"

namespace glimmet {

QList<ShortcutItem> Studio::shortcutItems() const {
    const SourceState s = sourceState();
    ShortcutContext c;
    c.page = m_page;
    c.selectedSet = !m_selected.isNull();
    // The selected id can be set while the shelf has no such thought, so the two are passed on
    // separately and the file count falls back to 0.
    const auto thought = m_shelf->item(m_selected);
    c.selectedExists = thought.has_value();
    c.selectedFileCount = thought ? static_cast<int>(thought->files.size()) : 0;
    c.companionLive = glimmet::companionLive(s.phase);
    c.usingUSB = glimmet::usingUSB(s);
    c.hasLiveStack = liveStack().has_value();
    c.canCapture = glimmet::canCapture(s);
    c.usbPreviewDelay = m_usb->hasPreviewDelay();
    c.usbNeedsChoice = m_usb->needsDeviceChoice();
    c.hasEditor = m_editor != nullptr;
    c.editorReady = m_editor && m_editor->ready();
    c.editorPlaying = m_editor && m_editor->playing();
    c.editorHasVoice = m_editor && m_editor->voiceCount() > 0;
    const auto open = openThought();
    // No open thought counts as an empty note.
    c.noteEmpty = !open || open->note.isEmpty();
    c.busy = captureBusy(s);
    c.narrating = isNarrating();
    c.pairingOverUSB = glimmet::pairingOverUSB(s);
    c.liveSourceCount = static_cast<int>(glimmet::liveSources(s).size());
    c.invitationSet = m_phone->hasInvitation();
    c.phaseConnected = s.phase == WirelessPhase::connected;
    c.revealCode = m_revealCode;
    c.canCopy = canCopy();
    c.includeAgentDetails = m_settings->includeAgentDetails();
    c.defaultCopyLabel = defaultCopyLabel();
    c.copyTargetsHaveMarks = hasMarks(copyTargets());
    const QList<Thought> shown = displayed();
    c.displayedCount = static_cast<int>(shown.size());
    // When the selected thought is not among those displayed, the index keeps the context's
    // default.
    for (int i = 0; i < shown.size(); ++i)
        if (shown[i].id == m_selected) c.selectedDisplayedIndex = i;
    c.editingDraft = editingDraft();
    c.changingShortcut = m_changingShortcut;
    c.chord = m_chord;
    c.shortcutIssue = m_shortcutIssue;
    return shortcutRows(c);
}

void Studio::runShortcut(const QString& requested) {
    // A copy: closing the panel clears the highlight a caller may have passed.
    const QString id = requested;
    if (!m_shortcuts || m_changingShortcut) return;
    const QList<ShortcutItem> rows = shortcutItems();
    // An id with no row in the present state is dropped here, before it can change the highlight
    // or reach action().
    if (std::none_of(rows.begin(), rows.end(), [&](const ShortcutItem& row) { return row.id == id; })) return;
    if (id == QStringLiteral("changeChord")) {
        setHighlightedShortcut(id);
        setChangingShortcut(true);
        return;
    }
    if (id == QStringLiteral("resetChord")) {
        registerChord(Chord::defaultChord());
        setHighlightedShortcut(QStringLiteral("changeChord"));
        return;
    }
    // Back goes first so that the command acts on the page beneath the panel.
    action(QStringLiteral("back"));
    action(id);
}

void Studio::moveShortcut(int step) {
    // Without a next row the highlight stays where it is.
    if (const auto next = movedHighlight(shortcutItems(), m_highlightedShortcut, step)) setHighlightedShortcut(*next);
}

void Studio::runHighlightedShortcut() { runShortcut(m_highlightedShortcut); }

}  // namespace glimmet
