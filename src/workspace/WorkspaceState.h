#pragma once

#include "studio/Page.h"
#include "studio/WirelessLink.h"

#include <QSizeF>

#include <optional>

namespace glimmet {

class Studio;

// Everything the island's modes and geometry are worked out from, in one plain record: what the
// controller and its sources say now, and the two values the root view keeps for itself.
struct WorkspaceState {
    Page page = Page::home;
    bool shortcuts = false;
    std::optional<bool> choosingDeviceForMovie;
    bool revealCode = false;
    bool busy = false;
    bool isNarrating = false;
    bool recording = false;
    bool pairingOverUSB = false;
    bool hasCurrentFile = false;
    bool companionLive = false;
    bool usingUSB = false;

    WirelessPhase phase = WirelessPhase::idle;
    bool phoneCapturingScreenshot = false;
    bool phoneFinishingClip = false;
    bool usbCapturingScreenshot = false;
    bool usbFinishing = false;
    bool devBoostCapturing = false;

    // Pixel sizes of the pictures the island may frame; none where there is no such picture.
    std::optional<QSizeF> frozenFrame;
    std::optional<QSizeF> wirelessPreview;
    std::optional<QSizeF> usbPreview;
    // The open still: its decoded picture's size, else the size known before decoding.
    std::optional<QSizeF> still;
    // The clip editor's size; none without an editor.
    std::optional<QSizeF> editor;

    QSizeF screen{1280, 800};
    int usbDeviceCount = 0;
    bool usbResolved = false;
    int devBoostDeviceCount = 0;
    bool devBoostSelected = false;
    bool devBoostNeedsChoice = false;
    int shortcutRowCount = 0;

    // Kept by the root view.
    bool showScreenshotProgress = false;
    QSizeF lastMediaSize{0, 0};

    bool inGallery() const { return isGalleryPage(page); }

    // The controller's side read now; the root view's own two fields stay at their defaults.
    static WorkspaceState read(const Studio& studio);

    bool operator==(const WorkspaceState&) const = default;
};

}  // namespace glimmet
