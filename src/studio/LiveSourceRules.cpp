/*
 * Answers which source is live, whether a capture may start and where cycling goes next, from a
 * SourceState snapshot alone. The functions keep no state and build on one another: usingUSB
 * settles USB against the companion, and currentLiveSource, pairingOverUSB and, through the
 * latter, canCapture follow its answer.
 */
#include "studio/LiveSourceRules.h"

namespace glimmet {

QString LiveSource::identity() const {
    return kind == Kind::companion ? QStringLiteral("companion") : QStringLiteral("usb:") + device.id;
}

bool companionLive(WirelessPhase phase) {
    return phase == WirelessPhase::ready || phase == WirelessPhase::starting || phase == WirelessPhase::recording ||
           phase == WirelessPhase::receiving;
}

namespace {

bool phoneCapturing(WirelessPhase phase) {
    return phase == WirelessPhase::starting || phase == WirelessPhase::recording || phase == WirelessPhase::receiving;
}

}  // namespace

bool captureBusy(const SourceState& s) {
    return phoneCapturing(s.phase) || s.usbRecording || s.usbFinishing || s.usbCapturingScreenshot || s.toolCapturing;
}

bool recordingNow(const SourceState& s) { return s.phase == WirelessPhase::recording || s.usbRecording; }

// The order is the rule: USB work under way wins, then a phone capture, and only when neither runs
// does the preference count. With a ready companion and a resolved device the answer is false
// unless preferUSBOverCompanion is set.
bool usingUSB(const SourceState& s) {
    if (s.usbRecording || s.usbFinishing || s.usbCapturingScreenshot) return true;
    if (phoneCapturing(s.phase)) return false;
    if (s.preferUSBOverCompanion && s.resolvedDevice) return true;
    if (companionLive(s.phase)) return false;
    return s.resolvedDevice.has_value();
}

QList<LiveSource> liveSources(const SourceState& s) {
    QList<LiveSource> sources;
    if (companionLive(s.phase)) sources.append(LiveSource::companion());
    for (const UsbDevice& device : s.usbDevices) sources.append(LiveSource::usb(device));
    return sources;
}

bool pairingOverUSB(const SourceState& s) {
    return s.page == Page::home && s.revealCode && usingUSB(s) && !companionLive(s.phase) && !captureBusy(s);
}

bool canCapture(const SourceState& s) {
    if (pairingOverUSB(s)) return false;
    if (s.phase == WirelessPhase::ready || !s.usbDevices.isEmpty() || s.toolDeviceSelected) return true;
    return s.toolNeedsChoice;
}

std::optional<LiveSource> currentLiveSource(const SourceState& s) {
    // usingUSB can be true during USB work without a resolved device, so the optional is tested
    // before it is read.
    if (usingUSB(s) && s.resolvedDevice) return LiveSource::usb(*s.resolvedDevice);
    if (companionLive(s.phase)) return LiveSource::companion();
    return std::nullopt;
}

int nextLiveSourceIndex(const QList<LiveSource>& sources, const std::optional<LiveSource>& current) {
    if (sources.isEmpty() || !current) return 0;
    const qsizetype at = sources.indexOf(*current);
    if (at < 0) return 0;
    // Wraps at the end: with three sources and the last one current, (2 + 1) % 3 is 0.
    return static_cast<int>((at + 1) % sources.size());
}

}  // namespace glimmet
