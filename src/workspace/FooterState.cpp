/*
 * Gathers what the footer depends on into one plain record, so that the row can be worked out and
 * compared without asking the studio again. A full read covers galleries, editor, connect page,
 * copy button and capture, and ends with the fields of a running take. Those can also be read
 * alone, which is what the footer's clock does. For the microphone, the record and takeMicrophone
 * follow one rule: the live take's while recording, otherwise the narration's.
 */
#include "workspace/FooterState.h"

#include "devices/preview/LivePreview.h"
#include "editing/ClipEditor.h"
#include "editing/ClipRecording.h"
#include "store/AppSettings.h"
#include "store/ThoughtShelf.h"
#include "studio/Studio.h"

namespace glimmet {

namespace {

bool hasSize(LivePreview* preview) { return preview && preview->size().has_value(); }

}  // namespace

FooterState FooterState::read(const Studio& studio, FooterMode mode, bool inlineDock) {
    FooterState s;
    s.mode = mode;
    s.inlineDock = inlineDock;

    s.highlightedShortcut = studio.highlightedShortcut();
    s.changingShortcut = studio.changingShortcut();

    s.idCount = int(studio.ids().size());
    // A null id becomes an empty optional, so later code can test for a selection directly.
    if (!studio.selected().isNull()) s.selected = studio.selected();
    s.displayedEmpty = studio.displayed().isEmpty();

    if (ClipEditorPort* editor = studio.editor()) {
        s.voiceCount = editor->voiceCount();
        // Only a ClipEditor knows this; with another editor the field keeps its 0.
        if (auto* clip = dynamic_cast<ClipEditor*>(editor)) s.lastSpeechEnd = clip->lastSpeechEnd();
    }
    s.currentFile = studio.currentFile();

    const UsbScreens& usb = studio.usb();
    const DudodezevAzuze& devBoost = studio.devBoost();
    s.pairingOverUSB = studio.pairingOverUSB();
    // One device leaves nothing to choose. Two with none resolved are pending, and two with one
    // resolved are not.
    s.usbChoicePending = usb.devices().size() >= 2 && !usb.resolvedDevice();
    s.devBoostSelected = devBoost.selectedDevice().has_value();
    s.devBoostNeedsChoice = devBoost.needsDeviceChoice();
    s.launching = devBoost.launching();
    s.hasInvitation = studio.phone().hasInvitation();
    s.revealCode = studio.revealCode();
    s.shelfCount = studio.shelf().shelfCount();

    if (const auto stack = studio.liveStack()) {
        s.liveStack = stack->id;
        s.liveStackFiles = int(stack->files.size());
    }
    s.usingUSB = studio.usingUSB();
    s.usbPreviewDelay = usb.hasPreviewDelay();
    s.byteCount = studio.phone().byteCount();

    PrimaryActionState& p = s.primary;
    p.page = studio.page();
    p.idCount = s.idCount;
    // Stays at its default unless the selected thought is found, and a found one counts only in
    // the shelf bucket.
    if (s.selected)
        if (const auto thought = studio.shelf().item(s.selected))
            p.selectedOnShelf = thought->bucket == ThoughtBucket::shelf;
    p.modifier = studio.copyModifier();
    // Asked of the thoughts a copy would take, which need not be the single selected one.
    p.marks = studio.hasMarks(studio.copyTargets());
    p.editorOpen = studio.editor() != nullptr;
    p.narrating = studio.isNarrating();
    p.inlineDock = inlineDock;
    p.includeAgentDetails = studio.settings().includeAgentDetails();
    p.copyButtonLabel = studio.copyButtonLabel();
    p.defaultCopyLabel = studio.defaultCopyLabel();

    readTake(studio, s);
    return s;
}

// Fills in fields but does not reset the optional ones, such as editorOpen and the microphone
// flags, so `s` should be freshly made.
void FooterState::readTake(const Studio& studio, FooterState& s) {
    if (ClipEditorPort* editor = studio.editor()) {
        s.editorOpen = true;
        // The address serves as an identity to compare, not as a pointer to follow.
        s.editor = reinterpret_cast<quintptr>(editor);
        // The real editor knows where the take stands; other editors report none of it.
        if (auto* clip = dynamic_cast<ClipEditor*>(editor)) {
            s.editorTime = clip->time();
            s.editorStart = clip->start();
        }
    }
    s.usingUSB = studio.usingUSB();
    s.recording = studio.recording();
    LiveTakePort* take = studio.liveTake();
    NarrationPort* voice = studio.voice();
    s.hasLiveTake = take != nullptr;
    // While recording, the narration is not consulted even if the live take has no microphone; all
    // three flags then stay false.
    if (s.recording) {
        if (ClipRecording* mic = take ? take->mic() : nullptr) {
            s.micExists = true;
            s.micActive = mic->recording();
            s.micPending = mic->starting();
        }
    } else if (voice) {
        s.micExists = true;
        s.micActive = voice->recording();
        s.micPending = voice->starting();
    }
    s.requesting = !s.recording && voice && voice->starting();
    s.frozen = take && !take->frozenFrame().isNull();
    // Only the preview of the source in use counts.
    s.livePictureHasSize = hasSize(s.usingUSB ? studio.usb().preview() : studio.phone().preview());
    s.recordingStartedAt = studio.recordingStartedAt();
    s.now = studio.clock().now();
}

// Must choose as readTake does, or the outline would follow another microphone than the one the
// buttons describe. The result can be null.
ClipRecording* takeMicrophone(const Studio& studio) {
    if (studio.recording()) {
        LiveTakePort* take = studio.liveTake();
        return take ? take->mic() : nullptr;
    }
    NarrationPort* voice = studio.voice();
    return voice ? voice->recorder() : nullptr;
}

}  // namespace glimmet
