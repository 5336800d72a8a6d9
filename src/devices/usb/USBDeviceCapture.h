#pragma once

#include "devices/devicetool/PairedAppleDevice.h"
#include "devices/preview/LivePreview.h"
#include "devices/usb/CaptureWorker.h"
#include "devices/usb/PreviewDelay.h"
#include "devices/usb/ScreenDirectory.h"
#include "devices/usb/USBAppleDevice.h"
#include "platform/Result.h"
#include "store/ActiveWriters.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace glimmet {

class MainThreadGate;
class SleepWatcher;

// The controller of iPhone and iPad screens attached by USB: keeps the list of attached screens and
// the chosen one, runs the capture session of the resolved screen while its picture is wanted (and
// 15 s longer), explains a missing first picture, and takes screenshots and recordings into the
// files its owner names. Main thread only.
class USBDeviceCapture : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<glimmet::USBAppleDevice> devices READ devices NOTIFY devicesChanged)
    Q_PROPERTY(std::optional<QString> selectedDeviceID READ selectedDeviceID NOTIFY selectedDeviceIDChanged)
    Q_PROPERTY(bool permissionDenied READ permissionDenied NOTIFY permissionDeniedChanged)
    Q_PROPERTY(bool isPreviewing READ isPreviewing NOTIFY isPreviewingChanged)
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)
    Q_PROPERTY(bool isFinishing READ isFinishing NOTIFY isFinishingChanged)
    Q_PROPERTY(bool isCapturingScreenshot READ isCapturingScreenshot NOTIFY isCapturingScreenshotChanged)
    Q_PROPERTY(std::optional<QString> error READ error WRITE setError NOTIFY errorChanged)
    Q_PROPERTY(std::optional<glimmet::PreviewDelay> previewDelay READ previewDelay NOTIFY previewDelayChanged)
    Q_PROPERTY(bool discoveryEnabled READ discoveryEnabled NOTIFY discoveryEnabledChanged)

public:
    // Instants on the clock that keeps counting while the machine sleeps (CLOCK_BOOTTIME).
    using Instant = std::chrono::nanoseconds;
    using Completion = std::function<void(Result<QString>)>;
    // Asks the device tool whether the screen's device waits for its passcode; answers the model
    // ("iPhone", "iPad") or none, on the main thread, through `done`.
    using LockedModelLookup =
        std::function<void(const USBAppleDevice& screen, bool onlyScreen, const QList<PairedAppleDevice>& known,
                           QObject* context, std::function<void(std::optional<QString>)> done)>;

    static constexpr std::chrono::milliseconds kIdleTeardown{15000};
    static constexpr std::chrono::milliseconds kFirstFrameCheck{3000};
    static constexpr std::chrono::milliseconds kRetryInterval{6000};
    static constexpr std::chrono::milliseconds kScreenshotWait{1200};

    // `writers` (may be null) keeps recordings safe from the sweep while they are written.
    explicit USBDeviceCapture(std::unique_ptr<ScreenDirectory> directory = nullptr,
                              std::shared_ptr<ActiveWriters> writers = {}, QObject* parent = nullptr);
    ~USBDeviceCapture() override;

    static Instant continuousNow();

    const QList<USBAppleDevice>& devices() const { return m_devices; }
    const std::optional<QString>& selectedDeviceID() const { return m_selectedDeviceID; }
    bool permissionDenied() const { return m_permissionDenied; }
    bool isPreviewing() const { return m_isPreviewing; }
    bool isRecording() const { return m_isRecording; }
    bool isFinishing() const { return m_isFinishing; }
    bool isCapturingScreenshot() const { return m_isCapturingScreenshot; }
    const std::optional<Instant>& startedAt() const { return m_startedAt; }
    const std::optional<QString>& error() const { return m_error; }
    void setError(const std::optional<QString>& error);
    const std::optional<PreviewDelay>& previewDelay() const { return m_previewDelay; }
    bool discoveryEnabled() const { return m_discoveryEnabled; }
    LivePreview& preview() { return m_preview; }

    // Installed by the owner after construction.
    std::function<void()> onDevicesChanged = [] {};
    std::function<void()> onRecordingInterrupted = [] {};
    std::function<QList<PairedAppleDevice>()> knownPairedDevices;
    void setLockedModelLookup(LockedModelLookup lookup) { m_lockedModelLookup = std::move(lookup); }

    void startMonitoring();
    void stopMonitoring();
    std::optional<USBAppleDevice> resolvedDevice() const;
    bool needsDeviceChoice() const;
    void selectDevice(const QString& id);
    void openCameraPrivacySettings();

    void setPreviewActive(bool active);

    // `done` runs on the main thread, at once for the failures that need no waiting.
    void captureScreenshot(const QString& path, Completion done);
    Result<void> startRecording(const QString& path);
    void stopRecording(Completion done);
    void cancelRecording();

    // The system is about to sleep: the capture session ends unless a recording runs.
    void systemWillSleep();

    // For tests and the live take: the running capture worker, if any.
    std::shared_ptr<CaptureWorker> worker() const { return m_worker; }
    // The store's registry of names still being written; capture sessions started afterwards use it.
    void setWriters(std::shared_ptr<ActiveWriters> writers) { m_writers = std::move(writers); }

signals:
    void devicesChanged();
    void selectedDeviceIDChanged();
    void permissionDeniedChanged();
    void isPreviewingChanged();
    void isRecordingChanged();
    void isFinishingChanged();
    void isCapturingScreenshotChanged();
    void startedAtChanged();
    void errorChanged();
    void previewDelayChanged();
    void discoveryEnabledChanged();

private:
    void refreshDevices();
    void startPreview(const QString& id);
    void beginCaptureSession(const QString& deviceID);
    void stopSession();
    void scheduleIdleTeardown();
    void watchForFirstFrame(std::chrono::milliseconds delay,
                            std::function<void(std::function<void(std::optional<QString>)>)> lockedModel);
    void firstFrameCheck(quint64 generation,
                         std::function<void(std::function<void(std::optional<QString>)>)> lockedModel);
    void firstFrameRetry(quint64 generation);
    bool firstFrameWatchShouldEnd(quint64 generation) const;
    void clearFirstFrameWatch();
    void waitForFirstFrame(std::chrono::milliseconds timeout, std::function<void()> resume);
    void resumeFirstFrameWaiters();
    bool hasFirstFrame() const;
    bool sessionReadyFor(const QString& id) const;

    void setDevices(const QList<USBAppleDevice>& devices);
    void setSelectedDeviceID(const std::optional<QString>& id);
    void setPermissionDenied(bool value);
    void setIsPreviewing(bool value);
    void setIsRecording(bool value);
    void setIsFinishing(bool value);
    void setIsCapturingScreenshot(bool value);
    void setStartedAt(const std::optional<Instant>& value);
    void setPreviewDelay(const std::optional<PreviewDelay>& value);
    void setDiscoveryEnabled(bool value);

    std::unique_ptr<ScreenDirectory> m_directory;
    std::shared_ptr<ActiveWriters> m_writers;
    std::shared_ptr<MainThreadGate> m_gate;

    QList<USBAppleDevice> m_devices;
    std::optional<QString> m_selectedDeviceID;
    bool m_permissionDenied = false;
    bool m_isPreviewing = false;
    bool m_isRecording = false;
    bool m_isFinishing = false;
    bool m_isCapturingScreenshot = false;
    std::optional<Instant> m_startedAt;
    std::optional<QString> m_error;
    LivePreview m_preview;
    std::optional<PreviewDelay> m_previewDelay;

    // The first-frame watch runs while set; a new generation cancels the old one's steps.
    bool m_firstFrameWatchActive = false;
    quint64 m_firstFrameGeneration = 0;
    std::unique_ptr<QTimer> m_idleTeardown;
    struct Waiter;
    QList<std::shared_ptr<Waiter>> m_firstFrameWaiters;
    quint64 m_finishGeneration = 0;

    std::shared_ptr<CaptureWorker> m_worker;
    std::unique_ptr<SleepWatcher> m_sleepWatcher;
    std::optional<QString> m_activeDeviceID;
    bool m_wantsPreview = false;
    bool m_discoveryEnabled = false;
    LockedModelLookup m_lockedModelLookup;
};

}  // namespace glimmet
