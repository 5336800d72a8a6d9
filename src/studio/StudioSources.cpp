/*
 * Decides which live source feeds the home page and whether its preview runs. sourceState()
 * gathers the phone, USB and device tool state into one value, and the free functions answer from
 * it. m_preferUSBOverCompanion holds the user's choice between USB and the companion. Each change
 * of choice is followed by updatePreview(), which sets the preview of both sides again.
 */
#include "studio/Studio.h"

#include "devices/devicetool/DudodezevAzuze.h"
#include "platform/IslandShell.h"
#include "store/AppSettings.h"
#include "sharing/ShareShelf.h"

namespace glimmet {

// Takes a copy of the state at the time of the call. Anything changed afterwards needs a new call.
SourceState Studio::sourceState() const {
    SourceState s;
    s.phase = m_phone->phase();
    s.usbRecording = m_usb->isRecording();
    s.usbFinishing = m_usb->isFinishing();
    s.usbCapturingScreenshot = m_usb->isCapturingScreenshot();
    s.toolCapturing = m_devBoost->capturing();
    s.preferUSBOverCompanion = m_preferUSBOverCompanion;
    s.resolvedDevice = m_usb->resolvedDevice();
    s.usbDevices = m_usb->devices();
    s.toolDeviceSelected = m_devBoost->selectedDevice().has_value();
    s.toolNeedsChoice = m_devBoost->needsDeviceChoice();
    s.page = m_page;
    s.revealCode = m_revealCode;
    return s;
}

bool Studio::companionLive() const { return glimmet::companionLive(m_phone->phase()); }
bool Studio::usingUSB() const { return glimmet::usingUSB(sourceState()); }
QList<LiveSource> Studio::liveSources() const { return glimmet::liveSources(sourceState()); }
bool Studio::pairingOverUSB() const { return glimmet::pairingOverUSB(sourceState()); }
bool Studio::canCapture() const { return glimmet::canCapture(sourceState()); }

std::optional<Thought> Studio::liveStack() const {
    // The open thought counts as the live stack on the home page alone; saveToShelf() and
    // switchView() rely on this.
    if (m_page != Page::home || m_openThoughtID.isNull()) return std::nullopt;
    return m_shelf->item(m_openThoughtID);
}

void Studio::selectLiveSource(const LiveSource& source) {
    if (busy() || isNarrating()) return;
    if (source.kind == LiveSource::Kind::usb) {
        const QList<UsbDevice> devices = m_usb->devices();
        // The source may come from a list built earlier, so the device has to be found among those
        // connected now.
        const bool listed =
            std::any_of(devices.begin(), devices.end(), [&](const UsbDevice& d) { return d.id == source.device.id; });
        if (!listed) return;
        // Set before updatePreview(), which reads the preference through sourceState().
        m_preferUSBOverCompanion = true;
        m_usb->selectDevice(source.device.id);
        emit sourcesChanged();
        updatePreview();
        return;
    }
    // The companion can be chosen only while it is live; otherwise the USB preference stays as it
    // was.
    if (!companionLive()) return;
    m_preferUSBOverCompanion = false;
    emit sourcesChanged();
    updatePreview();
    m_phone->requestPreviewNow();
}

void Studio::cycleLiveSource() {
    // One snapshot serves every test and the lookup, so the list and the current source belong to
    // the same moment.
    const SourceState s = sourceState();
    if (captureBusy(s) || isNarrating() || glimmet::pairingOverUSB(s)) return;
    const QList<LiveSource> sources = glimmet::liveSources(s);
    // With a single source there is nothing to switch to.
    if (sources.size() < 2) return;
    selectLiveSource(sources.at(nextLiveSourceIndex(sources, currentLiveSource(s))));
}

// Can be called after any change of page, visibility or source, since it works out both previews
// from the current state and not from what changed.
void Studio::updatePreview() {
    const SourceState s = sourceState();
    // The preview needs a visible island and the home page, but a running capture keeps it active
    // on other pages as well.
    const bool active = m_shell->isBuilt() && m_shell->isVisible() && (m_page == Page::home || captureBusy(s));
    const bool viaUSB = glimmet::usingUSB(s);
    // The companion's preview is off while USB is the source in use, even if the companion is
    // connected.
    m_phone->setPreviewVisible(active && glimmet::companionLive(s.phase) && !viaUSB);
    if (!active) {
        m_usb->setPreviewActive(false);
    } else if (viaUSB && m_settings->autoPreviewUSB()) {
        m_usb->setPreviewActive(true);
    } else {
        // A USB recording keeps its stream even when auto-preview is off or the companion is live.
        m_usb->setPreviewActive(m_usb->isRecording());
    }
}

void Studio::suspendPreview() {
    m_phone->setPreviewVisible(false);
    m_usb->setPreviewActive(false);
    // Stop advertising while the island is hidden; a connected session stays.
    if (m_phone->phase() == WirelessPhase::listening) m_phone->end();
}

void Studio::launchCompanionFromMac(bool silent) {
    const auto device = m_devBoost->selectedDevice();
    if (!device) return;
    if (!silent) showToast(QStringLiteral("Opening Glimmet on ") + device->name + QStringLiteral("…"));
    QPointer<Studio> weak(this);
    m_devBoost->launchCompanion(std::nullopt, [weak, silent](Result<void> result) {
        // A silent launch, such as the one made when the island returns, reports neither its start
        // nor its failure.
        if (!weak || result.ok() || silent) return;
        weak->setInfo(result.failure().message);
    });
}

void Studio::chooseUSBDevice(const QString& id) {
    // Holds the capture that was waiting for a device. The test is whether a value exists, so a
    // stored false still leads to a capture. It is copied because the member is cleared before the
    // capture starts.
    const std::optional<bool> pending = m_choosingDeviceForMovie;
    if (pending) setChoosingDeviceForMovie(std::nullopt);
    m_usb->selectDevice(id);
    updatePreview();
    if (pending) capture(*pending);
}

void Studio::chooseWirelessDevice(const QString& id) {
    const std::optional<bool> pending = m_choosingDeviceForMovie;
    if (pending) setChoosingDeviceForMovie(std::nullopt);
    // The device is selected before the waiting capture begins, so the capture runs with the new
    // choice.
    m_devBoost->setSelectedDeviceID(id);
    if (pending) capture(*pending);
}

}  // namespace glimmet
