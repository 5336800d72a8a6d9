/*
 * Holds the main thread's picture of the paired devices and turns requests into background runs of
 * the device tool. Refresh, screenshot and launch share one path: guards on the calling thread,
 * blocking work on the tool pool with its own copies of the settings, then a callback on this
 * object's thread. That callback changes the members through setters that signal only real
 * changes. Since the work never touches a member, the state needs no lock. The check for a locked
 * device behind a USB screen is static and uses none of this state.
 */
#include "devices/devicetool/DudodezevAzuze.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QJsonObject>
#include <QtConcurrent/QtConcurrentRun>

#include <ctime>

namespace glimmet {

namespace {

Failure bridgeFailure(int code, const QString& message) { return Failure{DudodezevAzuze::kErrorDomain, code, message}; }

// Runs the blocking work on the tool threads and hands its result to `finished` on the context's thread,
// or drops it when the context is gone by then.
template <typename Work, typename Finished>
void runInBackground(QObject* context, Work work, Finished finished) {
    using Value = decltype(work());
    // The context owns the watcher, so destroying the context also removes the connection. The
    // work itself still runs to its end, but its result reaches nobody.
    auto* watcher = new QFutureWatcher<Value>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                     [watcher, finished = std::move(finished)]() mutable {
                         // Deletion is deferred because this runs inside the watcher's own signal
                         // and its result is still read below.
                         watcher->deleteLater();
                         finished(watcher->result());
                     });
    // Set only after the connection is made, so work that ends at once cannot finish unnoticed.
    watcher->setFuture(QtConcurrent::run(DevicectlRunner::pool(), std::move(work)));
}

// What a screenshot run left: the tool's failure, or its output and whether the file is there.
struct ScreenshotOutcome {
    // When set, the other two members keep their defaults.
    std::optional<Failure> failure;
    QString output;
    bool fileExists = false;
};

}  // namespace

std::chrono::nanoseconds DudodezevAzuze::bootClock() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

DudodezevAzuze::DudodezevAzuze(UserDefaults& defaults, DevicectlTool tool, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_tool(std::move(tool)), m_clock(&DudodezevAzuze::bootClock) {
    const QJsonValue id = m_defaults.value(kDeviceIDKey);
    // A stored value that is not a string leaves the choice empty. The members are set directly
    // here, without change signals.
    if (id.isString()) m_selectedDeviceID = id.toString();
    const QJsonValue autoLaunch = m_defaults.value(kAutoLaunchKey);
    // Only a stored boolean true turns this on; a missing value or the text "true" leaves it off.
    m_autoLaunchCompanion = autoLaunch.isBool() && autoLaunch.toBool();
}

DudodezevAzuze::~DudodezevAzuze() = default;

void DudodezevAzuze::setSelectedDeviceID(const std::optional<QString>& id) {
    if (id) {
        m_defaults.setValue(kDeviceIDKey, *id);
    } else {
        m_defaults.remove(kDeviceIDKey);
    }
    if (m_selectedDeviceID == id) return;
    // Changed before the signal, so a slot that reads the id sees the new one.
    m_selectedDeviceID = id;
    emit selectedDeviceIDChanged();
}

void DudodezevAzuze::setAutoLaunchCompanion(bool on) {
    m_defaults.setValue(kAutoLaunchKey, on);
    if (m_autoLaunchCompanion == on) return;
    m_autoLaunchCompanion = on;
    emit autoLaunchCompanionChanged();
}

std::optional<PairedAppleDevice> DudodezevAzuze::selectedDevice() const {
    if (m_selectedDeviceID) {
        for (const PairedAppleDevice& device : m_devices) {
            if (device.id == *m_selectedDeviceID) return device;
        }
    }
    // A stored id that is not listed does not block the only device. With "A" stored and just "B"
    // listed, the result is B; with B and C listed it is none. The stored id stays as it is, so A
    // is selected again once it is listed.
    if (m_devices.size() == 1) return m_devices.first();
    return std::nullopt;
}

bool DudodezevAzuze::needsDeviceChoice() const { return m_devices.size() >= 2 && !selectedDevice(); }

void DudodezevAzuze::refresh(bool force) {
    // The watcher doubles as the busy flag, and even a forced call does not start a second run
    // beside it.
    if (m_refreshTask) return;
    // If the last refresh ended at 100 s, a call at 129 s returns here and one at 130 s goes
    // ahead.
    if (!force && m_lastRefreshedAt && m_clock() - *m_lastRefreshedAt < kRefreshInterval) return;

    m_refreshTask = new QFutureWatcher<DevicectlRunner::Discovery>(this);
    connect(m_refreshTask, &QFutureWatcherBase::finished, this, [this] {
        const DevicectlRunner::Discovery discovery = m_refreshTask->result();
        m_refreshTask->deleteLater();
        // Cleared before the setters signal, so their slots see refreshing() as false.
        m_refreshTask = nullptr;
        setAvailable(discovery.available);
        // A run that found no usable tool carries an empty list, so earlier devices disappear
        // here.
        setDevices(discovery.devices);
        // Taken at the end of the run, and after an unsuccessful one too, so a missing tool is not
        // looked for again on each unforced call.
        m_lastRefreshedAt = m_clock();
    });
    m_refreshTask->setFuture(
        QtConcurrent::run(DevicectlRunner::pool(), [tool = m_tool] { return DevicectlRunner::discoverDevices(tool); }));
}

std::optional<QString> DudodezevAzuze::chosenDeviceID(const std::optional<QString>& given) const {
    // A given id is used as it is, without checking that it is listed.
    if (given) return given;
    if (const std::optional<PairedAppleDevice> device = selectedDevice()) return device->id;
    return std::nullopt;
}

void DudodezevAzuze::captureScreenshot(const std::optional<QString>& deviceID, const QString& destination,
                                       ScreenshotDone done) {
    const std::optional<QString> id = chosenDeviceID(deviceID);
    // Both guards return before lastError is touched, so a refused request leaves the previous
    // error in place.
    if (!id) {
        if (done) done(bridgeFailure(kNoDeviceCode, kChooseDeviceText));
        return;
    }
    if (m_capturing) {
        if (done) done(bridgeFailure(kAlreadyCapturingCode, kAlreadyCapturingText));
        return;
    }
    setCapturing(true);
    setLastError(std::nullopt);

    auto work = [tool = m_tool, arguments = DevicectlRunner::screenshotArguments(*id, destination), destination] {
        ScreenshotOutcome outcome;
        const Result<QString> run = DevicectlRunner::runDevicectl(tool.xcrun, arguments, tool.operationTimeLimit);
        if (!run) {
            outcome.failure = run.failure();
            return outcome;
        }
        outcome.output = run.value();
        // Looked up on the tool thread, which keeps file access off the main thread.
        outcome.fileExists = QFileInfo::exists(destination);
        return outcome;
    };
    runInBackground(
        this, std::move(work), [this, destination, done = std::move(done)](const ScreenshotOutcome& outcome) {
            std::optional<Failure> failure = outcome.failure;
            // Exit status 0 alone is not success: without a file, the tool's own output becomes
            // the error message, or the fixed text when it printed nothing.
            if (!failure && !outcome.fileExists) {
                failure = bridgeFailure(kNoFileCode, outcome.output.isEmpty() ? kNoScreenshotFileText : outcome.output);
            }
            if (failure) setLastError(failure->message);
            // Cleared before `done` runs, so `done` may start the next screenshot at once.
            setCapturing(false);
            if (!done) return;
            if (failure) {
                done(*failure);
            } else {
                done(destination);
            }
        });
}

void DudodezevAzuze::launchCompanion(const std::optional<QString>& deviceID, LaunchDone done) {
    const std::optional<QString> id = chosenDeviceID(deviceID);
    if (!id) {
        if (done) done(bridgeFailure(kNoDeviceCode, kChooseDeviceText));
        return;
    }
    if (m_launching) {
        if (done) done(Result<void>());
        return;
    }
    setLaunching(true);
    setLastError(std::nullopt);

    auto work = [tool = m_tool, id = *id]() -> std::optional<Failure> {
        std::optional<Failure> last;
        // Each id gets the full operation time limit, so with the default 60 s three hanging
        // attempts can take about 180 s. If none launches, the failure of the last id is the one
        // reported.
        for (const QString& bundleID : kCompanionBundleIDs) {
            const Result<QString> run = DevicectlRunner::runDevicectl(
                tool.xcrun, DevicectlRunner::launchArguments(id, bundleID), tool.operationTimeLimit);
            if (run) return std::nullopt;
            last = run.failure();
        }
        return last;
    };
    runInBackground(this, std::move(work), [this, done = std::move(done)](const std::optional<Failure>& failure) {
        if (failure) setLastError(failure->message);
        // As with screenshots, the flag falls before `done`, which may then request another
        // launch.
        setLaunching(false);
        if (!done) return;
        if (failure) {
            done(*failure);
        } else {
            done(Result<void>());
        }
    });
}

QList<PairedAppleDevice> DudodezevAzuze::parseDevices(const QByteArray& output) {
    return pairedDevicesFromToolOutput(output);
}

std::optional<PairedAppleDevice> DudodezevAzuze::wiredDevice(const QString& screenID, const QString& screenName,
                                                             bool onlyScreen, const QList<PairedAppleDevice>& devices) {
    QList<PairedAppleDevice> wired;
    for (const PairedAppleDevice& device : devices) {
        if (device.transport == u"USB") wired.append(device);
    }
    // A screen id may match either the udid or the tool's own identifier, and such a match wins
    // whatever the name is.
    for (const PairedAppleDevice& device : wired) {
        if ((device.udid && *device.udid == screenID) || device.id == screenID) return device;
    }
    // Names are not unique, so a name decides only when there is one screen and one wired device.
    // With two iPhones on USB and no matching id, the answer is none.
    if (onlyScreen && wired.size() == 1 && wired.first().name == screenName) return wired.first();
    return std::nullopt;
}

void DudodezevAzuze::lockedModel(const QString& screenID, const QString& screenName, bool onlyScreen,
                                 const QList<PairedAppleDevice>& knownDevices, QObject* context, LockedModelDone done,
                                 const DevicectlTool& tool) {
    // Without a context there is no thread to report on, so `done` is not called.
    if (!context) return;
    runInBackground(
        context, [=] { return lockedModelNow(screenID, screenName, onlyScreen, knownDevices, tool); },
        [done = std::move(done)](const std::optional<QString>& model) {
            if (done) done(model);
        });
}

std::optional<QString> DudodezevAzuze::lockedModelNow(const QString& screenID, const QString& screenName,
                                                      bool onlyScreen, const QList<PairedAppleDevice>& knownDevices,
                                                      const DevicectlTool& tool) {
    std::optional<PairedAppleDevice> device = wiredDevice(screenID, screenName, onlyScreen, knownDevices);
    // The tool is asked for a fresh list only when the known devices hold no match, which saves a
    // run in the usual case. Both steps can block up to the query time limit.
    if (!device) {
        device = wiredDevice(screenID, screenName, onlyScreen, DevicectlRunner::discoverDevices(tool).devices);
    }
    if (!device) return std::nullopt;

    const Result<QString> run =
        DevicectlRunner::runDevicectl(tool.xcrun, DevicectlRunner::lockStateArguments(device->id), tool.queryTimeLimit);
    // Callers cannot tell a failed query from an unlocked device; both give none.
    if (!run) return std::nullopt;

    if (passcodeRequiredInToolOutput(run.value().toUtf8())) return device->model;
    return std::nullopt;
}

void DudodezevAzuze::setAvailable(bool available) {
    if (m_available == available) return;
    m_available = available;
    emit availableChanged();
}

void DudodezevAzuze::setDevices(const QList<PairedAppleDevice>& devices) {
    // The comparison includes order, so the same devices in a new order count as a change.
    if (m_devices == devices) return;
    m_devices = devices;
    emit devicesChanged();
}

void DudodezevAzuze::setCapturing(bool capturing) {
    if (m_capturing == capturing) return;
    m_capturing = capturing;
    emit capturingChanged();
}

void DudodezevAzuze::setLaunching(bool launching) {
    if (m_launching == launching) return;
    m_launching = launching;
    emit launchingChanged();
}

void DudodezevAzuze::setLastError(const std::optional<QString>& error) {
    // Screenshots and launches clear the error when they start, so the same failure twice in a row
    // is signalled again.
    if (m_lastError == error) return;
    m_lastError = error;
    emit lastErrorChanged();
}

}  // namespace glimmet
