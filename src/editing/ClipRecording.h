#pragma once

#include "platform/PlatformText.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace glimmet {

namespace media {
class MicrophoneCapture;
}

// One voice-over take from the microphone into "<base>-voice-<UUID>.wav" beside the capture it
// narrates, with a live input level while it records. Lives on the main thread; the capture runs on a
// thread of its own and its reports arrive queued, so nothing here waits on the sound server.
class ClipRecording : public QObject {
    Q_OBJECT
    Q_PROPERTY(float level READ level NOTIFY levelChanged)
    Q_PROPERTY(QString issue READ issue NOTIFY issueChanged)
    Q_PROPERTY(bool isActive READ isActive NOTIFY activeChanged)
public:
    static inline const QString kDeniedText =
        QStringLiteral("Allow microphone access in System Settings to add voice.");
    static inline const QString kUnavailableText = QStringLiteral("Microphone unavailable.");
    static inline const QString kNotStartedText = platformText(QStringLiteral("Couldn’t start the Mac microphone."));
    static inline const QString kNothingCapturedText = QStringLiteral("No voice was captured.");
    static inline const QString kInterruptedText = QStringLiteral("Voice recording was interrupted.");

    // `base` is the capture file the take narrates.
    explicit ClipRecording(const QString& base, QObject* parent = nullptr);
    ~ClipRecording() override;

    const QString& destination() const { return m_destination; }
    float level() const { return m_level; }
    // Empty when there is none; kept until the next start or a cancel.
    const QString& issue() const { return m_issue; }
    // The island's Dismiss: the problem is taken as seen.
    void clearIssue() { setIssue({}); }
    bool isActive() const { return recording() || starting(); }
    bool recording() const { return m_recorder != nullptr; }
    bool starting() const { return m_request != nullptr; }

    // Starts a take unless one is active; the outcome arrives through onStart or issue.
    void startVoice();
    // Ends the take and reports it through onStop; a take still starting ends silently.
    void stopVoice();
    // Ends the take, deletes its file and always reports onStop with no file.
    void cancelVoice();

    // 0 at −50 dBFS mean power or below, 1 at −6 dBFS or above, linear in between.
    static float levelFor(double meanSquare);

    std::function<void()> onStart = [] {};
    std::function<void(std::optional<QString> file, double seconds)> onStop = [](std::optional<QString>, double) {};

signals:
    void levelChanged();
    void issueChanged();
    void activeChanged();

private:
    void started(quint64 take);
    void failed(quint64 take, const QString& text);
    void interrupted(quint64 take);
    void meter();
    // Drops a take still starting and the metering; returns whether a take was active.
    bool endPending();
    void setLevel(float level);
    void setIssue(const QString& issue);

    QString m_destination;
    std::unique_ptr<media::MicrophoneCapture> m_recorder;
    std::unique_ptr<media::MicrophoneCapture> m_request;
    // Names the capture that reports; a report from an older one is ignored.
    quint64 m_take = 0;
    QTimer m_meter;
    float m_level = 0;
    QString m_issue;
};

}  // namespace glimmet
