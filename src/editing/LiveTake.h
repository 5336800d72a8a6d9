#pragma once

#include "editing/ClipRecording.h"
#include "editing/VoiceFileHolds.h"
#include "store/ClipTimeline.h"
#include "store/Ink.h"
#include "studio/EditingPorts.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace glimmet {

class ActiveWriters;
class LivePreview;

// What the user adds to a screen recording while it still runs: ink over the live picture, freezes
// of it and voice-over takes, all on the take clock (seconds since the recording started, never
// below 0). Becomes the movie's sidecar once the movie is in the store, and only when there is
// something to render. Main thread only.
class LiveTake : public QObject, public LiveTakePort {
    Q_OBJECT
    Q_PROPERTY(QImage frozenFrame READ frozenFrame NOTIFY frozenFrameChanged)
    Q_PROPERTY(double frozenAt READ frozenAt NOTIFY frozenAtChanged)
    Q_PROPERTY(double voiceStart READ voiceStart NOTIFY voiceStartChanged)
    Q_PROPERTY(glimmet::ClipTimeline timeline READ timeline NOTIFY timelineChanged)

public:
    // Seconds on the clock the recording's start is given in.
    using Now = std::function<double()>;

    // `start` is the instant the recording started, on `now`'s clock (by default the continuous
    // clock). The voice files of the take are held in `writers` until the take is saved or
    // cancelled, since no sidecar names them before.
    LiveTake(QString movie, double start, Now now = {}, std::shared_ptr<ActiveWriters> writers = {},
             QObject* parent = nullptr);
    ~LiveTake() override;

    QString movie() const override { return m_movie; }
    Ink& ink() override { return *m_ink; }
    const Ink& ink() const { return *m_ink; }
    // The recorder of the voice take in progress, or an idle one whose start failed.
    ClipRecording* mic() const override { return m_mic.get(); }
    QImage frozenFrame() const override { return m_frozenFrame; }
    double frozenAt() const { return m_frozenAt; }
    double voiceStart() const { return m_voiceStart; }
    const ClipTimeline& timeline() const { return m_timeline; }
    // The take clock now.
    double clock() const;

    bool micActive() const override { return m_mic && m_mic->isActive(); }
    QString micIssue() const override { return m_mic ? m_mic->issue() : QString(); }
    void clearMicIssue() override {
        if (m_mic) m_mic->clearIssue();
    }

    // Starts or stops a voice take.
    void toggleMic() override;
    void toggleFreeze(LivePreview* preview) override;
    void undoMark() override { m_ink->undo(); }
    void clearMarks() override { m_ink->clear(); }
    bool canUndoMark() const override { return m_ink->canUndo(); }
    void finish() override;
    Result<void> save() override;
    void cancel() override;

signals:
    void frozenFrameChanged();
    void frozenAtChanged();
    void voiceStartChanged();
    void timelineChanged();
    void micChanged();

private:
    void endFreeze(double at);
    void setTimeline(ClipTimeline timeline);
    void setFrozenFrame(QImage frame);
    void setMic(std::unique_ptr<ClipRecording> mic);
    void announce();

    const QString m_movie;
    const double m_start;
    Now m_now;
    Ink* m_ink = nullptr;
    std::unique_ptr<ClipRecording> m_mic;
    QImage m_frozenFrame;
    double m_frozenAt = 0;
    double m_voiceStart = 0;
    ClipTimeline m_timeline;
    VoiceFileHolds m_holds;
};

}  // namespace glimmet
