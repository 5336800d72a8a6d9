/*
 * Plays the wireless companion and the USB screens, the two places captures come from. Requests
 * from the controller are logged or move a small state machine, and the test supplies the other
 * side: it changes the phase, delivers files, attaches devices and answers held callbacks.
 * Delivered movies and screenshots are real files on disk, written before the callback that
 * reports them. Most state changes are followed by stateChanged, so the new values are in place by
 * the time a listener looks.
 */
#pragma once

#include "devices/preview/LivePreview.h"
#include "devices/wireless/PreviewLoop.h"
#include "platform/Result.h"
#include "studio/UsbScreens.h"
#include "studio/WirelessLink.h"

#include <QFile>
#include <QImage>
#include <QStringList>

#include <functional>
#include <optional>

// A scripted wireless session: the test sets the phase and plays the companion's answers.
class FakeWirelessLink : public glimmet::WirelessLink {
public:
    explicit FakeWirelessLink(QString folder) : m_folder(std::move(folder)) {}

    glimmet::WirelessPhase phase() const override { return m_phase; }
    QString message() const override { return m_message; }
    std::optional<glimmet::Invitation> invitation() const override { return offered; }
    qint64 byteCount() const override { return bytes; }
    bool known() const override { return m_known; }
    // Setting the same value again emits nothing, so a listener that writes the value back doesn't
    // start a loop.
    void setKnown(bool known) override {
        if (m_known == known) return;
        m_known = known;
        emit stateChanged();
    }
    std::optional<QString> saveIssue() const override { return m_saveIssue; }
    void setSaveIssue(const std::optional<QString>& issue) override {
        if (m_saveIssue == issue) return;
        m_saveIssue = issue;
        emit stateChanged();
    }
    std::optional<QString> recording() const override { return m_recording; }
    std::optional<double> startedAt() const override { return m_startedAt; }
    QString folder() const override { return m_folder; }
    void useStore(const QString& folder, std::shared_ptr<glimmet::ActiveWriters>) override { m_folder = folder; }

    // Logged first, so a test also sees requests that are turned down. An accepted one stays in
    // `receiving` until the test moves the phase on with become().
    void screenshot() override {
        calls.append("screenshot");
        if (m_phase != glimmet::WirelessPhase::ready || refuse) return;
        m_phase = glimmet::WirelessPhase::receiving;
        m_message = QStringLiteral("Saving screenshot…");
        emit stateChanged();
    }
    // One request both starts and stops. From `ready` it picks the movie path and goes to
    // `starting`; startRecordingAt() then plays the companion's start; a second record() goes to
    // `receiving`, and deliverMovie() hands over the file.
    void record() override {
        calls.append("record");
        using P = glimmet::WirelessPhase;
        if (m_phase == P::recording) {
            // Only the start time goes. m_recording stays, because deliverMovie() still needs the
            // path.
            m_startedAt.reset();
            m_phase = P::receiving;
            m_message = QStringLiteral("Finishing recording…");
        } else if (m_phase == P::ready && !refuse) {
            m_recording = m_folder + QStringLiteral("/phone-movie.mp4");
            m_phase = P::starting;
            m_message = QStringLiteral("Starting recording…");
        } else {
            if (m_phase == P::ready) m_message = QStringLiteral("Couldn’t create the captures folder.");
            return;
        }
        emit stateChanged();
    }
    void listen() override {
        calls.append("listen");
        // Only an idle session starts listening. A repeated call is logged but keeps the phase and
        // the invitation already offered.
        if (m_phase != glimmet::WirelessPhase::idle) return;
        m_phase = glimmet::WirelessPhase::listening;
        offered = glimmet::Invitation{
            {QStringLiteral("Glimmet-7A2C"), QStringLiteral("K4QZ")}, QStringLiteral("127.0.0.1"), 50123};
        emit stateChanged();
    }
    void end() override {
        calls.append("end");
        m_phase = glimmet::WirelessPhase::idle;
        offered.reset();
        m_message = QStringLiteral("Session ended.");
        emit stateChanged();
    }
    void showQR() override { calls.append("showQR"); }
    void requestPreviewNow() override { calls.append("requestPreviewNow"); }
    // Answered by the test through answerForget(), so it can act while the delete runs.
    void forgetRemembered(std::function<void(glimmet::Keychain::Status)> done) override {
        calls.append("forget");
        pendingForget = std::move(done);
    }
    void answerForget(glimmet::Keychain::Status status) {
        // Moved out and cleared before it runs, so a callback that asks to forget again can store
        // a new one without losing it. With nothing pending, the call does nothing.
        auto done = std::move(pendingForget);
        pendingForget = {};
        if (done) done(status);
    }
    glimmet::LivePreview* preview() override { return &picture; }
    bool previewVisible() const override { return m_previewVisible; }
    void setPreviewVisible(bool visible) override { m_previewVisible = visible; }
    glimmet::PreviewLoop* runPreview(QObject* parent) override {
        calls.append("runPreview");
        // The loop's callback only answers false and never touches `picture`, so the image changes
        // when the test changes it.
        return new glimmet::PreviewLoop([] { return false; }, std::chrono::milliseconds(250), parent);
    }

    // The companion's side of the session.
    void become(glimmet::WirelessPhase phase, const QString& message = {}) {
        m_phase = phase;
        if (!message.isEmpty()) m_message = message;
        emit stateChanged();
        onChange();
    }
    void startRecordingAt(double start) {
        // Set before the phase changes, so whoever hears of `recording` can already read the start
        // time.
        m_startedAt = start;
        become(glimmet::WirelessPhase::recording, QStringLiteral("Recording"));
    }
    // Writes a received file into the Captures folder and reports it, as the receiver does.
    QString deliver(const QString& name, const QByteArray& bytes) {
        const QString path = m_folder + u'/' + name;
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        // Closing flushes the bytes, so the file is complete when onCapture() reads it.
        file.close();
        onCapture(path);
        return path;
    }
    // Needs a record() that was accepted from `ready`, since that is what sets the path read here.
    void deliverMovie(const QByteArray& bytes) {
        const QString path = *m_recording;
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        file.close();
        onCapture(path);
        // Cleared after the report, so recording() still names this movie while onCapture() runs.
        m_recording.reset();
    }

    std::optional<glimmet::Invitation> offered;
    qint64 bytes = 0;
    bool refuse = false;
    QStringList calls;
    std::function<void(glimmet::Keychain::Status)> pendingForget;
    // The live picture; a test gives it a size with markDirectStreamActive.
    glimmet::LivePreview picture;

private:
    bool m_known = false;
    std::optional<QString> m_saveIssue;
    QString m_folder;
    glimmet::WirelessPhase m_phase = glimmet::WirelessPhase::idle;
    QString m_message = QStringLiteral("Take screenshots and record your screen over Wi-Fi.");
    std::optional<QString> m_recording;
    std::optional<double> m_startedAt;
    bool m_previewVisible = false;
};

// Scripted USB screens: devices, a screenshot written as a real PNG, a recording file on stop.
class FakeUsbScreens : public glimmet::UsbScreens {
public:
    QList<glimmet::UsbDevice> devices() const override { return list; }
    // A lone device wins whatever was selected: with only A attached and B selected, the answer is
    // A. With two or more, the selected id must match one of them, otherwise there is none and
    // needsDeviceChoice() becomes true.
    std::optional<glimmet::UsbDevice> resolvedDevice() const override {
        if (list.size() == 1) return list.first();
        for (const auto& device : list)
            if (device.id == selectedID) return device;
        return std::nullopt;
    }
    bool needsDeviceChoice() const override { return list.size() > 1 && !resolvedDevice(); }
    bool isRecording() const override { return m_recording.has_value(); }
    bool isFinishing() const override { return finishing; }
    // The held callback doubles as the flag, so a capture counts as running exactly as long as its
    // answer is owed.
    bool isCapturingScreenshot() const override { return static_cast<bool>(pendingScreenshot); }
    std::optional<glimmet::PreviewDelay> previewDelay() const override { return delay; }
    bool permissionDenied() const override { return denied; }
    bool isPreviewing() const override { return previewing; }
    std::optional<QString> error() const override { return m_error; }
    void setError(const std::optional<QString>& error) override {
        if (m_error == error) return;
        m_error = error;
        emit stateChanged();
    }
    void openCameraPrivacySettings() override { calls.append("openCameraPrivacySettings"); }
    std::optional<double> startedAt() const override {
        return m_recording ? std::optional<double>(start) : std::nullopt;
    }
    bool discoveryEnabled() const override { return monitoring; }

    // An id that isn't attached is ignored and the old selection stays. Choosing the selected
    // device again still reports a change.
    void selectDevice(const QString& id) override {
        for (const auto& device : list) {
            if (device.id == id) {
                selectedID = id;
                onDevicesChanged();
                // Leaves at once, because the callback may attach other devices and replace the
                // list this loop walks.
                return;
            }
        }
    }
    void setPreviewActive(bool active) override { previewCalls.append(active); }
    // Only notes the path. The file appears in stopRecording(), so nothing is on disk while the
    // recording runs.
    glimmet::Result<void> startRecording(const QString& file) override {
        if (!resolvedDevice())
            return glimmet::Failure{QStringLiteral("Glimmet.USB"), 1,
                                    QStringLiteral("No USB iPhone or iPad selected.")};
        m_recording = file;
        emit stateChanged();
        return {};
    }
    void stopRecording(std::function<void(glimmet::Result<QString>)> done) override {
        if (!m_recording) {
            done(glimmet::Failure{QStringLiteral("Glimmet.USB"), 2, QStringLiteral("No USB recording in progress.")});
            return;
        }
        const QString file = *m_recording;
        // Cleared before the signal, so listeners find isRecording() false. The file is written
        // after the signal and before `done`, which makes `done` the moment it can be read.
        m_recording.reset();
        emit stateChanged();
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write("movie");
        out.close();
        done(file);
    }
    // Drops the recording without writing a file.
    void cancelRecording() override {
        calls.append("cancelRecording");
        m_recording.reset();
        emit stateChanged();
    }
    // Held until finishScreenshot(), so a test can act while it runs.
    void captureScreenshot(const QString& file, std::function<void(glimmet::Result<QString>)> done) override {
        pendingFile = file;
        pendingScreenshot = std::move(done);
        emit stateChanged();
    }
    // Call it only after captureScreenshot(), since running an empty callback throws.
    void finishScreenshot(bool ok = true) {
        auto done = std::move(pendingScreenshot);
        // Emptied before the signal, so isCapturingScreenshot() is already false for listeners,
        // and `done` may start another capture.
        pendingScreenshot = {};
        emit stateChanged();
        if (!ok) {
            done(
                glimmet::Failure{QStringLiteral("Glimmet.USB"), 3, QStringLiteral("USB screen stream is not active.")});
            return;
        }
        // A small portrait image, 40 by 80 pixels, saved as PNG so that code reading the file back
        // gets a picture it can decode.
        QImage image(40, 80, QImage::Format_RGB32);
        image.fill(Qt::blue);
        image.save(pendingFile, "PNG");
        done(pendingFile);
    }
    void useStore(std::shared_ptr<glimmet::ActiveWriters>) override {}
    void startMonitoring() override { monitoring = true; }
    void stopMonitoring() override { monitoring = false; }
    glimmet::LivePreview* preview() override { return &picture; }

    // Replaces the whole list but keeps selectedID. If B was selected among A and B, attaching
    // only A resolves to A, and attaching both again resolves to B.
    void attach(QList<glimmet::UsbDevice> devices) {
        list = std::move(devices);
        emit stateChanged();
        onDevicesChanged();
    }

    QList<glimmet::UsbDevice> list;
    QString selectedID;
    std::optional<glimmet::PreviewDelay> delay;
    bool denied = false;
    bool previewing = false;
    // Set by the test alone; stopRecording() finishes within the call and never raises it.
    bool finishing = false;
    bool monitoring = false;
    // Reported by startedAt() only while a recording runs, so it can be set in advance.
    double start = 0;
    QList<bool> previewCalls;
    QStringList calls;
    QString pendingFile;
    std::function<void(glimmet::Result<QString>)> pendingScreenshot;
    glimmet::LivePreview picture;

private:
    std::optional<QString> m_recording;
    std::optional<QString> m_error;
};
