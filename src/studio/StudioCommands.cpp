/*
 * Turns command names and key presses into studio actions. Both routes copy the current state into
 * a plain context, let resolveCommand or mapKey decide, and then carry out the answer in perform
 * or runKeyStep. A key step may itself name a command, which goes back through action and is
 * resolved against the state at that moment. Held modifiers take a separate route and change only
 * the copy preview.
 */
#include "studio/Studio.h"

#include "devices/devicetool/DudodezevAzuze.h"
#include "platform/IslandShell.h"
#include "platform/RunningApps.h"
#include "platform/Screens.h"
#include "sharing/ShareShelf.h"

#include <QFileInfo>

namespace glimmet {

CommandContext Studio::commandContext() const {
    // One snapshot feeds the source-related answers, so busy, recording and the USB flags can't
    // contradict each other within a context.
    const SourceState s = sourceState();
    CommandContext c;
    c.page = m_page;
    c.shortcuts = m_shortcuts;
    c.chooserOpen = m_choosingDeviceForMovie.has_value();
    c.busy = captureBusy(s);
    c.narrating = isNarrating();
    c.recording = recordingNow(s);
    c.pairingOverUSB = glimmet::pairingOverUSB(s);
    c.usingUSB = glimmet::usingUSB(s);
    c.companionLive = glimmet::companionLive(s.phase);
    c.hasLiveTake = m_liveTake != nullptr;
    c.hasEditor = m_editor != nullptr;
    c.usbRecording = m_usb->isRecording();
    c.selectedSet = !m_selected.isNull();
    c.canCopy = canCopy();
    const QString file = currentFile();
    // Lower-cased and without the dot, so "Clip.MP4" gives "mp4"; with no current file it is
    // empty.
    c.currentFileExtension = file.isEmpty() ? QString() : QFileInfo(file).suffix().toLower();
    c.idsEmpty = ids().isEmpty();
    c.storeCanUndo = m_shelf->canUndo();
    c.editorInkHasMarks = m_editor && m_editor->inkHasMarks();
    c.stillCanUndo = stillCanUndo();
    c.phaseConnected = m_phone->phase() == WirelessPhase::connected;
    c.invitationSet = m_phone->hasInvitation();
    return c;
}

void Studio::action(const QString& id) { perform(resolveCommand(commandContext(), id)); }

// Carries out a decision without testing it again. Many branches use m_liveTake, m_editor or
// m_still directly, so resolveCommand may return them only when the context says the object
// exists. A new command of this kind needs the same condition there.
void Studio::perform(const Command& command) {
    using A = CommandAction;
    switch (command.action) {
        case A::none: return;
        case A::toggleHelp:
            // Help and the device chooser are never left open together: asking for help closes the
            // chooser first.
            if (m_choosingDeviceForMovie) setChoosingDeviceForMovie(std::nullopt);
            setShortcuts(!m_shortcuts);
            setChangingShortcut(false);
            reclaimKeyIfVisible();
            return;
        case A::closeChooser:
            setChoosingDeviceForMovie(std::nullopt);
            reclaimKeyIfVisible();
            return;
        case A::closeHelp:
            setShortcuts(false);
            setChangingShortcut(false);
            reclaimKeyIfVisible();
            return;
        case A::takeToggleMic: m_liveTake->toggleMic(); return;
        // The freeze needs the current frame of the source being recorded, hence the choice
        // between the two previews.
        case A::takeToggleFreeze: m_liveTake->toggleFreeze(usingUSB() ? m_usb->preview() : m_phone->preview()); return;
        case A::takeUndo: m_liveTake->undoMark(); return;
        case A::takeClear: m_liveTake->clearMarks(); return;
        case A::stopRecording:
            // The take is finished but not released, because stopUSBRecording later compares its
            // path with the delivered movie.
            if (m_liveTake) m_liveTake->finish();
            if (m_usb->isRecording()) {
                stopUSBRecording();
            } else {
                m_phone->record();
            }
            return;
        case A::cancelUSBRecording:
            discardLiveTake();
            m_addTo = {};
            m_usb->cancelRecording();
            updatePreview();
            return;
        // Unlike USB, the phone has no cancel call here: record() stops it and a file may still
        // arrive. The discard flag makes phoneCaptured delete that file.
        case A::cancelWirelessRecording:
            discardLiveTake();
            m_discardPendingCapture = true;
            m_awaitingPhone = false;
            m_addTo = {};
            m_phone->record();
            return;
        case A::cancelAndHide: cancelAndHide(); return;
        case A::talk: talk(); return;
        case A::editorUndo: m_editor->undo(); return;
        case A::editorClear: m_editor->clear(); return;
        case A::cancelVoice: cancelVoice(); return;
        case A::toggleWriting:
            show();
            setWriting(!m_writing);
            // The keyboard is taken back only when writing has just ended; while writing it
            // belongs to the text.
            if (!m_writing) reclaimKeyIfVisible();
            return;
        case A::browse: browse(command.page); return;
        case A::removeNarration: removeNarration(); return;
        case A::stillUndo:
        case A::stillClear: {
            // Undo and clear change the marks, so the view leaves the original first and the
            // change can be seen. Both then store the ink.
            setShowingOriginal(false);
            if (command.action == A::stillUndo) {
                m_still->undo();
            } else {
                m_still->clear();
            }
            saveInk();
            return;
        }
        case A::storeUndo:
            applyStoreUndo();
            showToast(QStringLiteral("Undone"));
            return;
        case A::switchView: switchView(command.flag); return;
        case A::togglePlayback: m_editor->toggle(); return;
        case A::move: move(command.amount, command.clamp, command.flag); return;
        case A::selectAll: selectAllInShelf(); return;
        case A::share: shareAndCollapse(command.flag); return;
        case A::toggleTimeline: m_editor->setShowsTimeline(!m_editor->showsTimeline()); return;
        case A::show: show(); return;
        case A::showQR: m_phone->showQR(); return;
        case A::toggleCode: setRevealCode(!m_revealCode); return;
        case A::toggleCodeAndListen:
            setRevealCode(!m_revealCode);
            // Reads the value after the toggle, so listening starts when the code is shown, not
            // when it is hidden, and only if the phone is idle.
            if (m_revealCode && m_phone->phase() == WirelessPhase::idle) m_phone->listen();
            return;
        // Each trim command passes the playhead for the end it moves and nullopt for the other;
        // the reset passes nullopt for both.
        case A::trimStart: m_editor->trim(m_editor->position(), std::nullopt); return;
        case A::trimEnd: m_editor->trim(std::nullopt, m_editor->position()); return;
        case A::trimReset: m_editor->trim(std::nullopt, std::nullopt); return;
        case A::playMemo: playMemo(); return;
        case A::toggleMarks: m_editor->setShowMarks(!m_editor->showMarks()); return;
        case A::toggleOriginal: setShowingOriginal(!m_showingOriginal); return;
        case A::capture: capture(command.flag); return;
        case A::cycleSource: cycleLiveSource(); return;
        case A::closeShelf: closeShelf(); return;
        case A::removeCapture: removeCapture(m_index); return;
        case A::deleteThoughts: deleteThoughts(ids()); return;
        case A::saveToShelf: saveToShelf(); return;
        case A::openSelected: open(m_selected, false, 0); return;
        case A::discardDraft: discardDraft(); return;
        case A::goBack: goBack(); return;
    }
}

// The store undo as one change, with the gallery selection kept on the page.
void Studio::applyStoreUndo() {
    m_shelf->undo();
    if (!inGallery()) return;
    const QList<Thought> shown = displayed();
    const bool listed = std::any_of(shown.begin(), shown.end(), [&](const Thought& t) { return t.id == m_selected; });
    // Undo can take the selected thought off the page. If B was selected and A and C remain, A
    // becomes the selection and the only pick. A selection that is still listed stays, but a
    // multiple pick shrinks to it.
    if (!listed) setSelected(shown.isEmpty() ? QUuid() : shown.first().id);
    if (!m_selected.isNull()) setPicked({m_selected});
}

// The key route's counterpart of commandContext. Values that depend on a lookup, such as the
// selected thought's file count and its index among those displayed, keep the struct's defaults
// when nothing matches.
KeyContext Studio::keyContext() const {
    KeyContext c;
    c.changingShortcut = m_changingShortcut;
    c.shortcuts = m_shortcuts;
    c.chooserOpen = m_choosingDeviceForMovie.has_value();
    c.writing = m_writing;
    c.busy = busy();
    c.narrating = isNarrating();
    c.editorOpen = m_editor != nullptr;
    c.page = m_page;
    c.canCopy = canCopy();
    c.editingDraft = editingDraft();
    if (const auto thought = m_shelf->item(m_selected)) c.selectedFileCount = static_cast<int>(thought->files.size());
    c.phaseIdle = m_phone->phase() == WirelessPhase::idle;
    c.usbNeedsChoice = m_usb->needsDeviceChoice();
    for (const UsbDevice& device : m_usb->devices()) c.usbDeviceIDs.append(device.id);
    c.toolNeedsChoice = m_devBoost->needsDeviceChoice();
    for (const PairedAppleDevice& device : m_devBoost->devices()) c.toolDeviceIDs.append(device.id);
    const QList<Thought> shown = displayed();
    c.displayedCount = static_cast<int>(shown.size());
    for (int i = 0; i < shown.size(); ++i) {
        if (shown[i].id == m_selected) c.selectedDisplayedIndex = i;
    }
    c.hasHighlightedShortcut = !m_highlightedShortcut.isEmpty();
    return c;
}

// Returns whether the press was used. A press refused by the gate changes nothing, and the window
// takes key focus only after the gate has accepted it.
bool Studio::key(const KeyPress& press) {
    const KeyGate gate{m_shell->isBuilt(),          m_shell->isVisible(), static_cast<bool>(m_pendingDismissReset),
                       m_shell->hasAttachedSheet(), m_apps->isActive(),   m_shell->anotherWindowIsKey()};
    if (!islandTakesKey(press, gate)) return false;
    if (!m_shell->isKey()) m_shell->makeKey();
    return handleShortcut(press);
}

bool Studio::handleShortcut(const KeyPress& press) {
    const KeyOutcome outcome = mapKey(press, keyContext());
    // The whole list is decided before the first step runs, so a step can't alter which steps
    // follow it. It can change the state they act on.
    for (const KeyStep& step : outcome.steps) runKeyStep(step, press);
    return outcome.consumed;
}

void Studio::runKeyStep(const KeyStep& step, const KeyPress& press) {
    switch (step.action) {
        case KeyAction::run: action(step.text); return;
        case KeyAction::stopChangingShortcut: setChangingShortcut(false); return;
        case KeyAction::recordChord:
            if (const auto chord = Chord::fromKeyPress(press)) {
                registerChord(*chord);
            } else {
                // A press that makes no usable chord leaves the registered one alone and only
                // reports the issue.
                setShortcutIssue(kChordUnusable);
            }
            return;
        case KeyAction::openShortcutsSettings: openSettings(QStringLiteral("shortcuts")); return;
        case KeyAction::openGeneralSettings: openSettings(QStringLiteral("general")); return;
        case KeyAction::moveShortcut: moveShortcut(step.amount); return;
        case KeyAction::runHighlightedShortcut: runHighlightedShortcut(); return;
        // Passing no modifiers also drops a Shift preview that is still waiting for its delay.
        case KeyAction::clearCopyPreview: updateModifierFlags(0); return;
        case KeyAction::closeChooser:
            setChoosingDeviceForMovie(std::nullopt);
            reclaimKeyIfVisible();
            return;
        case KeyAction::chooseUSBDevice: chooseUSBDevice(step.text); return;
        case KeyAction::chooseToolDevice: chooseWirelessDevice(step.text); return;
        case KeyAction::endWriting:
            setWriting(false);
            reclaimKeyIfVisible();
            return;
        case KeyAction::toggleEditorPlayback:
            // Tested again here because an earlier step may have closed the editor since the
            // context was taken.
            if (m_editor) m_editor->toggle();
            return;
        case KeyAction::showImport: setShowImport(true); return;
        case KeyAction::revealInFinder: revealInFinder(); return;
        case KeyAction::disconnect: disconnect(); return;
        case KeyAction::seekEditor:
            // The amount is relative to the playhead, so a negative step seeks backwards.
            if (m_editor) m_editor->seek(m_editor->position() + step.amount);
            return;
        case KeyAction::moveSelection: move(step.amount, true, step.flag); return;
    }
}

void Studio::previewModifier(unsigned modifiers) {
    // Each modifier change drops the waiting preview, so releasing Shift or adding another
    // modifier within the delay keeps it from appearing.
    m_pendingShift.reset();
    // Equality after masking means Shift alone. Shift with another modifier covered by the mask
    // fails the test and is passed on at once, without the delay.
    if ((modifiers & kModifierMask) == kModifierShift) {
        QPointer<Studio> weak(this);
        // Shift previews only once it has been held a moment, so typing capitals does not flicker it.
        m_pendingShift = m_clock->after(kShiftPreviewSeconds, [weak] {
            // Checked again when the delay ends, since the app may have lost focus or Shift may
            // have been released in the meantime.
            if (!weak || !weak->m_apps->isActive()) return;
            if (!(weak->m_screens->currentModifiers() & kModifierShift)) return;
            weak->updateModifierFlags(kModifierShift);
        });
        return;
    }
    updateModifierFlags(modifiers);
}

void Studio::updateModifierFlags(unsigned modifiers) {
    m_pendingShift.reset();
    setCopyModifier(copyModifierFor(modifiers));
}

}  // namespace glimmet
