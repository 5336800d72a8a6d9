#pragma once

#include "devices/devicetool/DevicectlRunner.h"
#include "support/TempFolder.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <utility>

// Drives tests/support/fake-xcrun.sh: sets its answers through the environment for the life of the
// object and reads back the command lines it was called with.
class FakeXcrun {
public:
    static QString path() { return QStringLiteral(GLIMMET_SOURCE_DIR "/tests/support/fake-xcrun.sh"); }

    FakeXcrun() {
        clear();
        set("FAKE_XCRUN_LOG", m_folder.file(QStringLiteral("calls.log")).toUtf8());
    }
    ~FakeXcrun() { clear(); }
    FakeXcrun(const FakeXcrun&) = delete;
    FakeXcrun& operator=(const FakeXcrun&) = delete;

    void set(const char* name, const QByteArray& value) { qputenv(name, value); }
    void list(const QByteArray& answer) { set("FAKE_XCRUN_LIST", answer); }
    void lock(const QByteArray& answer) { set("FAKE_XCRUN_LOCK", answer); }
    void screenshot(const QByteArray& answer) { set("FAKE_XCRUN_SCREENSHOT", answer); }
    void launchSucceedsFor(const QByteArray& bundleID) { set("FAKE_XCRUN_LAUNCH_OK", bundleID); }
    void prints(const QByteArray& out, const QByteArray& err = {}) {
        set("FAKE_XCRUN_STDOUT", out);
        set("FAKE_XCRUN_STDERR", err);
    }
    void delay(const QByteArray& seconds) { set("FAKE_XCRUN_DELAY", seconds); }

    // A tool description pointing at the fake, with short limits so a hanging answer ends soon.
    static glimmet::DevicectlTool tool(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        return glimmet::DevicectlTool{path(), limit, limit};
    }

    // One entry per call: the arguments it was given.
    QList<QStringList> calls() const {
        QList<QStringList> calls;
        if (!m_folder.exists(QStringLiteral("calls.log"))) return calls;
        const QByteArray log = m_folder.read(QStringLiteral("calls.log"));
        for (const QByteArray& line : log.split('\n')) {
            if (!line.isEmpty()) calls.append(QString::fromUtf8(line).split(u'|'));
        }
        return calls;
    }

    const TempFolder& folder() const { return m_folder; }

private:
    static void clear() {
        for (const char* name :
             {"FAKE_XCRUN_LOG", "FAKE_XCRUN_LIST", "FAKE_XCRUN_LOCK", "FAKE_XCRUN_SCREENSHOT", "FAKE_XCRUN_LAUNCH_OK",
              "FAKE_XCRUN_STDOUT", "FAKE_XCRUN_STDERR", "FAKE_XCRUN_DELAY"}) {
            qunsetenv(name);
        }
    }

    TempFolder m_folder;
};
