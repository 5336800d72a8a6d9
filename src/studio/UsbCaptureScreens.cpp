/*
 * Puts a USB capture object behind the abstract screen interface that the controller drives.
 * Queries and commands go straight to the owned m_capture, with values converted where the two
 * sides use different types, so no recording state is kept here. News travels the other way: the
 * capture's change signals are merged into stateChanged, and its callbacks are passed on to the
 * ones installed on this object. The constructor sets up both routes, and the destructor takes the
 * callbacks away again before the capture goes.
 */
#include "studio/UsbCaptureScreens.h"

#include "devices/usb/USBDeviceCapture.h"

namespace glimmet {

namespace {

// Only the id and the name cross over; whatever else the capture knows about a device stays on its
// side.
UsbDevice toDevice(const USBAppleDevice& device) { return UsbDevice{device.id, device.name}; }

}  // namespace

// Takes sole ownership of the capture, which must not be null because it is dereferenced at once.
UsbCaptureScreens::UsbCaptureScreens(std::unique_ptr<USBDeviceCapture> capture, QObject* parent)
    : UsbScreens(parent), m_capture(std::move(capture)) {
    USBDeviceCapture* c = m_capture.get();
    // The braced list needs elements of one type, so a signal with a different signature cannot be
    // added here and needs its own connect. Listeners learn only that something changed and read
    // the values again.
    for (auto signal : {&USBDeviceCapture::devicesChanged, &USBDeviceCapture::selectedDeviceIDChanged,
                        &USBDeviceCapture::isRecordingChanged, &USBDeviceCapture::isFinishingChanged,
                        &USBDeviceCapture::isCapturingScreenshotChanged, &USBDeviceCapture::startedAtChanged,
                        &USBDeviceCapture::previewDelayChanged, &USBDeviceCapture::discoveryEnabledChanged,
                        &USBDeviceCapture::permissionDeniedChanged, &USBDeviceCapture::isPreviewingChanged,
                        &USBDeviceCapture::errorChanged})
        connect(c, signal, this, &UsbScreens::stateChanged);
    // The controller installs its reactions on this seam; hand them through at call time.
    c->onDevicesChanged = [this] { onDevicesChanged(); };
    // The name inside the lambda is this object's own member, read when the call comes, so a
    // reaction installed after construction still takes effect.
    c->onRecordingInterrupted = [this] { onRecordingInterrupted(); };
    // The controller may not have installed this query; calling an empty std::function would
    // throw, so an empty list answers instead.
    c->knownPairedDevices = [this] { return knownPairedDevices ? knownPairedDevices() : QList<PairedAppleDevice>{}; };
}

UsbCaptureScreens::~UsbCaptureScreens() {
    // Runs before m_capture is destroyed, so a callback made during its teardown no longer reaches
    // the controller's reactions. The two notifications get a callable that does nothing rather
    // than an empty function.
    m_capture->onDevicesChanged = [] {};
    m_capture->onRecordingInterrupted = [] {};
    m_capture->knownPairedDevices = {};
}

QList<UsbDevice> UsbCaptureScreens::devices() const {
    QList<UsbDevice> list;
    for (const USBAppleDevice& device : m_capture->devices()) list.append(toDevice(device));
    return list;
}

std::optional<UsbDevice> UsbCaptureScreens::resolvedDevice() const {
    const auto device = m_capture->resolvedDevice();
    // No resolved device stays no device, rather than becoming a UsbDevice with empty fields.
    return device ? std::optional<UsbDevice>(toDevice(*device)) : std::nullopt;
}

bool UsbCaptureScreens::needsDeviceChoice() const { return m_capture->needsDeviceChoice(); }
bool UsbCaptureScreens::isRecording() const { return m_capture->isRecording(); }
bool UsbCaptureScreens::isFinishing() const { return m_capture->isFinishing(); }
bool UsbCaptureScreens::isCapturingScreenshot() const { return m_capture->isCapturingScreenshot(); }
std::optional<PreviewDelay> UsbCaptureScreens::previewDelay() const { return m_capture->previewDelay(); }
bool UsbCaptureScreens::permissionDenied() const { return m_capture->permissionDenied(); }
bool UsbCaptureScreens::isPreviewing() const { return m_capture->isPreviewing(); }
std::optional<QString> UsbCaptureScreens::error() const { return m_capture->error(); }
void UsbCaptureScreens::setError(const std::optional<QString>& error) { m_capture->setError(error); }
void UsbCaptureScreens::openCameraPrivacySettings() { m_capture->openCameraPrivacySettings(); }

std::optional<double> UsbCaptureScreens::startedAt() const {
    const auto start = m_capture->startedAt();
    if (!start) return std::nullopt;
    // Converting to a floating-point duration keeps fractions of a second: a start of 1500 ms
    // gives 1.5.
    return std::chrono::duration<double>(*start).count();
}

bool UsbCaptureScreens::discoveryEnabled() const { return m_capture->discoveryEnabled(); }
void UsbCaptureScreens::selectDevice(const QString& id) { m_capture->selectDevice(id); }
void UsbCaptureScreens::setPreviewActive(bool active) { m_capture->setPreviewActive(active); }
Result<void> UsbCaptureScreens::startRecording(const QString& file) { return m_capture->startRecording(file); }

void UsbCaptureScreens::stopRecording(std::function<void(Result<QString>)> done) {
    m_capture->stopRecording(std::move(done));
}

void UsbCaptureScreens::cancelRecording() { m_capture->cancelRecording(); }

void UsbCaptureScreens::captureScreenshot(const QString& file, std::function<void(Result<QString>)> done) {
    m_capture->captureScreenshot(file, std::move(done));
}

void UsbCaptureScreens::useStore(std::shared_ptr<ActiveWriters> writers) { m_capture->setWriters(std::move(writers)); }
void UsbCaptureScreens::startMonitoring() { m_capture->startMonitoring(); }
void UsbCaptureScreens::stopMonitoring() { m_capture->stopMonitoring(); }
// Taken from a reference, so the result is not null, and the caller must not delete it.
LivePreview* UsbCaptureScreens::preview() { return &m_capture->preview(); }

}  // namespace glimmet
