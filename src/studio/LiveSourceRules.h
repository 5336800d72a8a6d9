#pragma once

#include "studio/Page.h"
#include "studio/UsbScreens.h"
#include "studio/WirelessLink.h"

#include <QList>
#include <QString>

#include <optional>

namespace glimmet {

// A live source: a USB screen or the wireless companion.
struct LiveSource {
    enum class Kind { usb, companion };

    Kind kind = Kind::companion;
    UsbDevice device;  // for usb

    static LiveSource companion() { return {}; }
    static LiveSource usb(UsbDevice device) { return {Kind::usb, std::move(device)}; }

    // "usb:<device id>" or "companion".
    QString identity() const;
    bool operator==(const LiveSource& other) const {
        return kind == other.kind && (kind == Kind::companion || device == other.device);
    }
};

// What the live-source decisions read of the controller and its sources.
struct SourceState {
    WirelessPhase phase = WirelessPhase::idle;
    bool usbRecording = false;
    bool usbFinishing = false;
    bool usbCapturingScreenshot = false;
    bool toolCapturing = false;
    bool preferUSBOverCompanion = false;
    std::optional<UsbDevice> resolvedDevice;
    QList<UsbDevice> usbDevices;
    bool toolDeviceSelected = false;
    bool toolNeedsChoice = false;
    Page page = Page::home;
    bool revealCode = false;
};

bool companionLive(WirelessPhase phase);
// A capture is under way on any source.
bool captureBusy(const SourceState& s);
bool recordingNow(const SourceState& s);
bool usingUSB(const SourceState& s);
QList<LiveSource> liveSources(const SourceState& s);
bool pairingOverUSB(const SourceState& s);
bool canCapture(const SourceState& s);
// The source that is live now, if any.
std::optional<LiveSource> currentLiveSource(const SourceState& s);
// The entry cycling moves to: the one after the current source, else the first.
int nextLiveSourceIndex(const QList<LiveSource>& sources, const std::optional<LiveSource>& current);

}  // namespace glimmet
