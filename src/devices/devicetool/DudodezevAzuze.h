#pragma once

#include "devices/devicetool/DevicectlRunner.h"
#include "devices/devicetool/PairedAppleDevice.h"
#include "platform/Result.h"
#include "platform/UserDefaults.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

template <typename T>
class QFutureWatcher;

namespace glimmet {

// The bridge to Xcode's device tool: the paired iPhones and iPads it lists, the user's chosen device,
// the wish to open the companion app automatically, device screenshots and companion launches.
// One instance for the life of the process, confined to the main thread. Every run of the tool happens
// on a background thread and reports back here by a queued call; results arriving after the bridge is
// gone are dropped.
class DudodezevAzuze : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
    Q_PROPERTY(QList<glimmet::PairedAppleDevice> devices READ devices NOTIFY devicesChanged)
    Q_PROPERTY(std::optional<QString> selectedDeviceID READ selectedDeviceID WRITE setSelectedDeviceID NOTIFY
                   selectedDeviceIDChanged)
    Q_PROPERTY(bool autoLaunchCompanion READ autoLaunchCompanion WRITE setAutoLaunchCompanion NOTIFY
                   autoLaunchCompanionChanged)
    Q_PROPERTY(bool capturing READ capturing NOTIFY capturingChanged)
    Q_PROPERTY(bool launching READ launching NOTIFY launchingChanged)
    Q_PROPERTY(std::optional<QString> lastError READ lastError NOTIFY lastErrorChanged)

public:
    static inline const QString kErrorDomain = QStringLiteral("Glimmet.DudodezevAzuze");
    static inline const QString kDeviceIDKey = QStringLiteral("DudodezevAzuzeDeviceID");
    static inline const QString kAutoLaunchKey = QStringLiteral("DudodezevAzuzeAutoLaunch");
    static inline const QString kChooseDeviceText = QStringLiteral("Choose an iPhone or iPad first.");
    static inline const QString kAlreadyCapturingText = QStringLiteral("Already capturing a screenshot.");
    static inline const QString kNoScreenshotFileText = QStringLiteral("Screenshot capture produced no file.");
    static constexpr int kNoDeviceCode = 1;
    static constexpr int kAlreadyCapturingCode = 2;
    static constexpr int kNoFileCode = 3;
    // Tried in this order; the first that launches wins.
    static inline const QStringList kCompanionBundleIDs = {
        QStringLiteral("dev.kestrow.glimmet.companion"),
        QStringLiteral("dev.kestrow.glimmet.companion.release"),
        QStringLiteral("dev.kestrow.glimmet.companion.visual-inspection"),
    };
    static constexpr std::chrono::seconds kRefreshInterval{30};

    // A monotonic clock that keeps counting while the machine sleeps.
    using Clock = std::function<std::chrono::nanoseconds()>;
    static std::chrono::nanoseconds bootClock();

    // Reads the chosen device and the auto-launch wish from the defaults, which must outlive the bridge.
    // Starts no refresh.
    explicit DudodezevAzuze(UserDefaults& defaults, DevicectlTool tool = DevicectlTool::standard(),
                            QObject* parent = nullptr);
    ~DudodezevAzuze() override;

    const DevicectlTool& tool() const { return m_tool; }
    void setClock(Clock clock) { m_clock = std::move(clock); }

    bool available() const { return m_available; }
    const QList<PairedAppleDevice>& devices() const { return m_devices; }
    const std::optional<QString>& selectedDeviceID() const { return m_selectedDeviceID; }
    // Written to the defaults on every call; none removes the key.
    void setSelectedDeviceID(const std::optional<QString>& id);
    bool autoLaunchCompanion() const { return m_autoLaunchCompanion; }
    // Written to the defaults on every call.
    void setAutoLaunchCompanion(bool on);
    bool capturing() const { return m_capturing; }
    bool launching() const { return m_launching; }
    const std::optional<QString>& lastError() const { return m_lastError; }

    // The chosen device when listed, else the only listed device, else none. Changes with `devices`
    // and `selectedDeviceID`.
    std::optional<PairedAppleDevice> selectedDevice() const;
    bool needsDeviceChoice() const;

    // True while a refresh runs.
    bool refreshing() const { return m_refreshTask != nullptr; }

    // Lists the devices again in the background. Does nothing while a refresh runs, nor, unless forced,
    // within 30 s of the end of the last one.
    void refresh(bool force);

    // Takes a screenshot of the device (the selected one when none is given) into the destination file.
    // `done` gets the destination once the file exists, or the failure. The guards (no device, a screenshot
    // already running) call `done` before this returns; everything else arrives later on the main thread.
    using ScreenshotDone = std::function<void(Result<QString>)>;
    void captureScreenshot(const std::optional<QString>& deviceID, const QString& destination, ScreenshotDone done);

    // Opens the companion app on the device (the selected one when none is given), trying each bundle id.
    // A launch requested while one runs succeeds at once without doing anything.
    using LaunchDone = std::function<void(Result<void>)>;
    void launchCompanion(const std::optional<QString>& deviceID, LaunchDone done);

    // The usable devices in the tool's list output, connected first, then by name. Never fails:
    // unusable output gives an empty list.
    static QList<PairedAppleDevice> parseDevices(const QByteArray& output);

    // The paired device (attached by USB) that a USB screen device with this id and name belongs to.
    static std::optional<PairedAppleDevice> wiredDevice(const QString& screenID, const QString& screenName,
                                                        bool onlyScreen, const QList<PairedAppleDevice>& devices);

    // Whether the iPhone or iPad behind a USB screen waits for its passcode: its model ("iPhone" or "iPad")
    // when it does, none otherwise or on any trouble. Runs in the background; `done` runs on the
    // context's thread and is dropped when the context is gone.
    using LockedModelDone = std::function<void(std::optional<QString>)>;
    static void lockedModel(const QString& screenID, const QString& screenName, bool onlyScreen,
                            const QList<PairedAppleDevice>& knownDevices, QObject* context, LockedModelDone done,
                            const DevicectlTool& tool = DevicectlTool::standard());
    // The blocking body of `lockedModel`; never on the main thread.
    static std::optional<QString> lockedModelNow(const QString& screenID, const QString& screenName, bool onlyScreen,
                                                 const QList<PairedAppleDevice>& knownDevices,
                                                 const DevicectlTool& tool);

signals:
    void availableChanged();
    void devicesChanged();
    void selectedDeviceIDChanged();
    void autoLaunchCompanionChanged();
    void capturingChanged();
    void launchingChanged();
    void lastErrorChanged();

private:
    void setAvailable(bool available);
    void setDevices(const QList<PairedAppleDevice>& devices);
    void setCapturing(bool capturing);
    void setLaunching(bool launching);
    void setLastError(const std::optional<QString>& error);
    std::optional<QString> chosenDeviceID(const std::optional<QString>& given) const;

    UserDefaults& m_defaults;
    DevicectlTool m_tool;
    Clock m_clock;

    bool m_available = false;
    QList<PairedAppleDevice> m_devices;
    std::optional<QString> m_selectedDeviceID;
    bool m_autoLaunchCompanion = false;
    bool m_capturing = false;
    bool m_launching = false;
    std::optional<QString> m_lastError;
    QFutureWatcher<DevicectlRunner::Discovery>* m_refreshTask = nullptr;
    std::optional<std::chrono::nanoseconds> m_lastRefreshedAt;
};

}  // namespace glimmet
