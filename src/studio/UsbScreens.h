#pragma once

#include "devices/usb/PreviewDelay.h"
#include "platform/Result.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace glimmet {

class ActiveWriters;
class LivePreview;
struct PairedAppleDevice;

// One attached iPhone or iPad screen; the live-source identity uses both fields.
struct UsbDevice {
    QString id;
    QString name;

    bool operator==(const UsbDevice&) const = default;
};

// The USB screens as the controller drives them. Asynchronous operations report on the main thread.
class UsbScreens : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QList<UsbDevice> devices() const = 0;
    virtual std::optional<UsbDevice> resolvedDevice() const = 0;
    virtual bool needsDeviceChoice() const = 0;
    virtual bool isRecording() const = 0;
    virtual bool isFinishing() const = 0;
    virtual bool isCapturingScreenshot() const = 0;
    // Why the chosen device's picture has not arrived yet (locked, with the model, or waiting).
    virtual std::optional<PreviewDelay> previewDelay() const = 0;
    bool hasPreviewDelay() const { return previewDelay().has_value(); }
    // Camera access is denied or restricted, so attached screens cannot be captured.
    virtual bool permissionDenied() const = 0;
    // A preview capture session runs.
    virtual bool isPreviewing() const = 0;
    // The last USB failure.
    virtual std::optional<QString> error() const = 0;
    virtual void setError(const std::optional<QString>& error) = 0;
    virtual void openCameraPrivacySettings() = 0;
    // Start of the running recording in the controller's clock seconds.
    virtual std::optional<double> startedAt() const = 0;
    virtual bool discoveryEnabled() const = 0;

    virtual void selectDevice(const QString& id) = 0;
    virtual void setPreviewActive(bool active) = 0;
    virtual Result<void> startRecording(const QString& file) = 0;
    virtual void stopRecording(std::function<void(Result<QString>)> done) = 0;
    virtual void cancelRecording() = 0;
    virtual void captureScreenshot(const QString& file, std::function<void(Result<QString>)> done) = 0;
    // The store's registry of names still being written, so no sweep deletes a recording under way.
    virtual void useStore(std::shared_ptr<ActiveWriters> writers) = 0;
    virtual void startMonitoring() = 0;
    virtual void stopMonitoring() = 0;

    virtual LivePreview* preview() = 0;

    std::function<void()> onRecordingInterrupted = [] {};
    std::function<void()> onDevicesChanged = [] {};
    // The devicectl devices, used to tell a locked screen.
    std::function<QList<PairedAppleDevice>()> knownPairedDevices;

signals:
    void stateChanged();
};

}  // namespace glimmet
