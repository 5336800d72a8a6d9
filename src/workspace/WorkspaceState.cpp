/*
 * Copies what the controller, its phone and USB sources and its open media report into one
 * WorkspaceState value. The mode functions then work from that record instead of asking the live
 * objects again. A missing picture or preview becomes an empty optional, not a zero size.
 */
#include "workspace/WorkspaceState.h"

#include "devices/preview/LivePreview.h"
#include "studio/Studio.h"

namespace glimmet {

namespace {

// Gives none both for a null preview and for one that has no size yet, so callers can pass the
// pointer unchecked.
std::optional<QSizeF> previewSize(LivePreview* preview) {
    if (!preview || !preview->size()) return std::nullopt;
    return QSizeF(*preview->size());
}

}  // namespace

WorkspaceState WorkspaceState::read(const Studio& studio) {
    WorkspaceState s;
    s.page = studio.page();
    s.shortcuts = studio.shortcuts();
    s.choosingDeviceForMovie = studio.choosingDeviceForMovie();
    s.revealCode = studio.revealCode();
    s.busy = studio.busy();
    s.isNarrating = studio.isNarrating();
    s.recording = studio.recording();
    s.pairingOverUSB = studio.pairingOverUSB();
    s.hasCurrentFile = !studio.currentFile().isEmpty();
    s.companionLive = studio.companionLive();
    s.usingUSB = studio.usingUSB();

    WirelessLink& phone = studio.phone();
    UsbScreens& usb = studio.usb();
    s.phase = phone.phase();
    s.phoneCapturingScreenshot = phone.capturingScreenshot();
    s.phoneFinishingClip = phone.finishingClip();
    s.usbCapturingScreenshot = usb.isCapturingScreenshot();
    s.usbFinishing = usb.isFinishing();
    s.devBoostCapturing = studio.devBoost().capturing();

    if (LiveTakePort* take = studio.liveTake(); take && !take->frozenFrame().isNull())
        s.frozenFrame = QSizeF(take->frozenFrame().size());
    s.wirelessPreview = previewSize(phone.preview());
    s.usbPreview = previewSize(usb.preview());
    if (!studio.picture().isNull())
        s.still = QSizeF(studio.picture().size());
    else
        s.still = studio.pictureSize();
    // The editor's size is stored as reported, even at zero width; mediaSize skips such a value.
    if (ClipEditorPort* editor = studio.editor()) s.editor = QSizeF(editor->size());

    s.screen = studio.screenVisibleSize();
    s.usbDeviceCount = int(usb.devices().size());
    s.usbResolved = usb.resolvedDevice().has_value();
    s.devBoostDeviceCount = int(studio.devBoost().devices().size());
    s.devBoostSelected = studio.devBoost().selectedDevice().has_value();
    s.devBoostNeedsChoice = studio.devBoost().needsDeviceChoice();
    // Reads the flag set earlier in this function, so it must come after it. While shortcuts are
    // off the count stays 0, and changes to the items do not make two records unequal.
    s.shortcutRowCount = s.shortcuts ? int(studio.shortcutItems().size()) : 0;
    return s;
}

}  // namespace glimmet
