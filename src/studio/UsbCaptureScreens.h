/*
 * Declares the adapter that gives the controller's USB interface a working capture object, which
 * it owns for its whole life. The capture type is only forward declared, so code that includes
 * this header does not pull in the device headers.
 */
#pragma once

#include "studio/UsbScreens.h"

#include <memory>

namespace glimmet {

class USBDeviceCapture;

// The real USB screens behind the controller's seam.
class UsbCaptureScreens final : public UsbScreens {
    Q_OBJECT

public:
    explicit UsbCaptureScreens(std::unique_ptr<USBDeviceCapture> capture, QObject* parent = nullptr);
    // Defined in the source file, since unique_ptr can delete the capture only where its type is
    // complete.
    ~UsbCaptureScreens() override;

    // Gives direct, mutable access to the capture past the interface; the reference is good only
    // while this object lives.
    USBDeviceCapture& capture() const { return *m_capture; }

    QList<UsbDevice> devices() const override;
    std::optional<UsbDevice> resolvedDevice() const override;
    bool needsDeviceChoice() const override;
    bool isRecording() const override;
    bool isFinishing() const override;
    bool isCapturingScreenshot() const override;
    std::optional<PreviewDelay> previewDelay() const override;
    bool permissionDenied() const override;
    bool isPreviewing() const override;
    std::optional<QString> error() const override;
    void setError(const std::optional<QString>& error) override;
    void openCameraPrivacySettings() override;
    std::optional<double> startedAt() const override;
    bool discoveryEnabled() const override;
    void selectDevice(const QString& id) override;
    void setPreviewActive(bool active) override;
    Result<void> startRecording(const QString& file) override;
    void stopRecording(std::function<void(Result<QString>)> done) override;
    void cancelRecording() override;
    void captureScreenshot(const QString& file, std::function<void(Result<QString>)> done) override;
    void useStore(std::shared_ptr<ActiveWriters> writers) override;
    void startMonitoring() override;
    void stopMonitoring() override;
    LivePreview* preview() override;

private:
    std::unique_ptr<USBDeviceCapture> m_capture;
};

}  // namespace glimmet
