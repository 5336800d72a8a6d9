/*
 * Runs the device tool as a child process and reduces what it leaves behind to simple results. The
 * argument builders supply the words that follow "devicectl", and run does one blocking run and
 * records how it went. runDevicectl turns that record into text or a failure, while
 * discoverDevices turns it into a device list. No state is kept between calls except the thread
 * pool, on which callers place these blocking runs.
 */
#include "devices/devicetool/DevicectlRunner.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QThreadPool>
#include <QTimer>

namespace glimmet {

namespace {

// Keeps the head of the stream and drops the rest. With a limit of 10 and 8 bytes held, a chunk of
// 5 adds 2 bytes and sets the flag; a chunk of exactly 2 fits and leaves it alone.
void appendWithin(QByteArray& into, const QByteArray& bytes, qsizetype limit, bool* truncated) {
    const qsizetype room = limit - into.size();
    if (bytes.size() > room) {
        into.append(bytes.left(std::max<qsizetype>(room, 0)));
        if (truncated) *truncated = true;
    } else {
        into.append(bytes);
    }
}

QString trimmedText(const QByteArray& bytes) { return QString::fromUtf8(bytes).trimmed(); }

}  // namespace

DevicectlTool DevicectlTool::standard() {
    DevicectlTool tool;
    const QString overridden = qEnvironmentVariable("GLIMMET_XCRUN");
    // A variable that is set but empty counts as unset.
    tool.xcrun = overridden.isEmpty() ? QStringLiteral("/usr/bin/xcrun") : overridden;
    return tool;
}

QStringList DevicectlRunner::listArguments() {
    // The final "-" sends the JSON to standard output, where discoverDevices reads it.
    return {QStringLiteral("list"), QStringLiteral("devices"),       QStringLiteral("--timeout"),
            QStringLiteral("5"),    QStringLiteral("--json-output"), QStringLiteral("-")};
}

QStringList DevicectlRunner::lockStateArguments(const QString& deviceID) {
    return {QStringLiteral("device"),
            QStringLiteral("info"),
            QStringLiteral("lockState"),
            QStringLiteral("--device"),
            deviceID,
            QStringLiteral("--timeout"),
            QStringLiteral("5"),
            QStringLiteral("--json-output"),
            QStringLiteral("-")};
}

QStringList DevicectlRunner::screenshotArguments(const QString& deviceID, const QString& destination) {
    return {QStringLiteral("device"),
            QStringLiteral("capture"),
            QStringLiteral("screenshot"),
            QStringLiteral("--device"),
            deviceID,
            QStringLiteral("--destination"),
            destination};
}

QStringList DevicectlRunner::launchArguments(const QString& deviceID, const QString& bundleID) {
    return {QStringLiteral("device"),
            QStringLiteral("process"),
            QStringLiteral("launch"),
            QStringLiteral("--device"),
            deviceID,
            bundleID};
}

DevicectlRun DevicectlRunner::run(const QString& xcrun, const QStringList& arguments,
                                  std::chrono::milliseconds timeLimit) {
    DevicectlRun run;
    QProcess process;
    process.setProgram(xcrun);
    process.setArguments(QStringList{QStringLiteral("devicectl")} + arguments);
    // A tool that asks for input reads end of file at once instead of waiting for an answer.
    process.setStandardInputFile(QProcess::nullDevice());

    // Read each stream as it arrives so neither pipe fills up; what is beyond the limits is dropped.
    QObject::connect(&process, &QProcess::readyReadStandardOutput, [&] {
        appendWithin(run.standardOutput, process.readAllStandardOutput(), kOutputLimit, &run.outputTruncated);
    });
    QObject::connect(&process, &QProcess::readyReadStandardError,
                     [&] { appendWithin(run.standardError, process.readAllStandardError(), kErrorLimit, nullptr); });

    process.start();
    // Starting has no time limit; timeLimit counts only from the moment the child runs.
    if (!process.waitForStarted(-1)) {
        run.startError = process.errorString();
        return run;
    }
    run.started = true;

    if (process.state() != QProcess::NotRunning) {
        // The local loop blocks the caller yet still delivers the ready-read signals, so the pipes
        // are drained while it waits.
        QEventLoop loop;
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer limit;
        limit.setSingleShot(true);
        limit.setTimerType(Qt::PreciseTimer);
        QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
            run.timedOut = true;
            loop.quit();
        });
        limit.start(timeLimit);
        // The child may have ended between the start and the connection above.
        if (process.state() != QProcess::NotRunning) loop.exec();
        // The child can end just as the limit fires, so its state is checked again before the
        // kill. Waiting afterwards lets the process object see the end before it is destroyed.
        if (run.timedOut && process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(-1);
        }
    }

    // A run that hit its limit never counts as a normal exit, even if the child ended by itself in
    // that instant.
    run.exitedNormally = !run.timedOut && process.exitStatus() == QProcess::NormalExit;
    run.exitStatus = process.exitCode();
    return run;
}

Result<QString> DevicectlRunner::runDevicectl(const QString& xcrun, const QStringList& arguments,
                                              std::chrono::milliseconds timeLimit) {
    const DevicectlRun run = DevicectlRunner::run(xcrun, arguments, timeLimit);
    if (!run.started) return Failure{QString::fromLatin1(kProcessErrorDomain), QProcess::FailedToStart, run.startError};

    const QString output = trimmedText(run.standardOutput);
    if (run.exitedNormally && run.exitStatus == 0) return output;

    const QString error = trimmedText(run.standardError);
    // Standard error wins, then standard output, then the fixed text, so a failure carries a
    // message even when the tool printed nothing.
    const QString description = !error.isEmpty() ? error : !output.isEmpty() ? output : kToolFailedText;
    // A tool that crashed or was stopped has no exit status of its own.
    const int code = run.exitedNormally ? run.exitStatus : -1;
    return Failure{QString::fromLatin1(kErrorDomain), code, description};
}

DevicectlRunner::Discovery DevicectlRunner::discoverDevices(const DevicectlTool& tool) {
    const QFileInfo executable(tool.xcrun);
    // Without an executable file there, the tool is reported unavailable and no process is
    // started.
    if (!executable.isFile() || !executable.isExecutable()) return {};

    const DevicectlRun run = DevicectlRunner::run(tool.xcrun, listArguments(), tool.queryTimeLimit);
    if (!run.started || !run.exitedNormally || run.exitStatus != 0) return {};
    // A list cut off at the limit is no list.
    if (run.outputTruncated) return {true, {}};
    return {true, pairedDevicesFromToolOutput(run.standardOutput)};
}

QThreadPool* DevicectlRunner::pool() {
    // Built once, on first use. Eight runs can block at a time; a ninth waits in the queue until a
    // thread is free.
    static QThreadPool* const threads = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(8);
        return p;
    }();
    return threads;
}

}  // namespace glimmet
