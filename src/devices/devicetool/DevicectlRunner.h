#pragma once

#include "devices/devicetool/PairedAppleDevice.h"
#include "platform/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>

class QThreadPool;

namespace glimmet {

// Where the device tool is and how long a run may take before it is stopped.
struct DevicectlTool {
    // Stands for "/usr/bin/xcrun"; "devicectl" is always its first argument.
    QString xcrun;
    // The list and lock-state commands give the tool 5 s themselves; this only stops a tool that hangs.
    std::chrono::milliseconds queryTimeLimit{std::chrono::seconds(20)};
    // The screenshot and the companion launch have no limit of their own.
    std::chrono::milliseconds operationTimeLimit{std::chrono::seconds(60)};

    // GLIMMET_XCRUN when set, else "/usr/bin/xcrun".
    static DevicectlTool standard();

    bool operator==(const DevicectlTool&) const = default;
};

// What one run of the tool left behind.
struct DevicectlRun {
    bool started = false;
    QString startError;           // the process error when it could not be started
    bool exitedNormally = false;  // false when it crashed or was stopped after its time limit
    bool timedOut = false;
    int exitStatus = -1;
    QByteArray standardOutput;  // at most kOutputLimit bytes
    QByteArray standardError;   // at most kErrorLimit bytes
    bool outputTruncated = false;
};

// Blocking runs of Xcode's device tool. Each call blocks its thread until the child exits, so it must
// never run on the main thread. Both pipes are drained as the child writes, so a chatty tool stalls neither side.
class DevicectlRunner {
public:
    static constexpr const char* kErrorDomain = "Glimmet.DudodezevAzuze";
    static constexpr const char* kProcessErrorDomain = "QProcess";
    static inline const QString kToolFailedText = QStringLiteral("devicectl failed.");
    // Output beyond these is drained and dropped; a device list is a few kilobytes.
    static constexpr qsizetype kOutputLimit = 8 * 1024 * 1024;
    static constexpr qsizetype kErrorLimit = 64 * 1024;

    static QStringList listArguments();
    static QStringList lockStateArguments(const QString& deviceID);
    static QStringList screenshotArguments(const QString& deviceID, const QString& destination);
    static QStringList launchArguments(const QString& deviceID, const QString& bundleID);

    // Runs xcrun with "devicectl" followed by the arguments.
    static DevicectlRun run(const QString& xcrun, const QStringList& arguments, std::chrono::milliseconds timeLimit);

    // The trimmed standard output of a run that exited with status 0; otherwise the failure: the process
    // error when it did not start, else the exit status with the tool's own text.
    static Result<QString> runDevicectl(const QString& xcrun, const QStringList& arguments,
                                        std::chrono::milliseconds timeLimit);

    // One run of the list command: whether the tool ran and exited with status 0, and its usable devices.
    struct Discovery {
        bool available = false;
        QList<PairedAppleDevice> devices;
        bool operator==(const Discovery&) const = default;
    };
    static Discovery discoverDevices(const DevicectlTool& tool);

    // The threads tool runs block. Never torn down, so a tool that hangs cannot hold up the app's exit.
    static QThreadPool* pool();
};

}  // namespace glimmet
