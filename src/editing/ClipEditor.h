#pragma once

#include "editing/ClipEditorPlayer.h"
#include "editing/ClipPlayback.h"
#include "editing/VoiceFileHolds.h"
#include "platform/CancelToken.h"
#include "store/ClipTimeline.h"
#include "store/Ink.h"
#include "studio/EditingPorts.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace glimmet {

// The editor of one capture under review: a recording, or a screenshot being narrated. It plays the
// composed clip, keeps the ink whose clock is its own time, edits the capture's timeline with an undo
// history of whole timelines, and saves every accepted edit to the sidecar at once, written in order off
// the main thread. Main thread only.
class ClipEditor : public QObject, public ClipEditorPort {
    Q_OBJECT
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    Q_PROPERTY(bool showsTimeline READ showsTimeline WRITE setShowsTimeline NOTIFY showsTimelineChanged)
    Q_PROPERTY(QList<float> waveform READ waveform NOTIFY waveformChanged)
    Q_PROPERTY(double position READ position NOTIFY positionChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(QSize size READ size NOTIFY sizeChanged)
    Q_PROPERTY(bool showMarks READ showMarks WRITE setShowMarks NOTIFY showMarksChanged)
    Q_PROPERTY(std::optional<QString> error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY failedChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(QUuid loadingID READ loadingID NOTIFY loadingIDChanged)
    Q_PROPERTY(glimmet::ClipTimeline timeline READ timeline NOTIFY timelineChanged)
    Q_PROPERTY(QList<glimmet::ClipTimeline> history READ history NOTIFY historyChanged)
    Q_PROPERTY(std::optional<double> beforeStroke READ beforeStroke NOTIFY beforeStrokeChanged)
    Q_PROPERTY(std::optional<glimmet::ClipTimeline> beforeVoice READ beforeVoice NOTIFY beforeVoiceChanged)
    Q_PROPERTY(QSet<qsizetype> clearedDuringVoice READ clearedDuringVoice NOTIFY clearedDuringVoiceChanged)
    Q_PROPERTY(std::optional<double> narration READ narration NOTIFY narrationChanged)
    Q_PROPERTY(bool speaking READ speaking NOTIFY narrationChanged)
    Q_PROPERTY(double start READ start NOTIFY startChanged)
    Q_PROPERTY(double added READ added NOTIFY addedChanged)
    Q_PROPERTY(int markCount READ markCount NOTIFY markCountChanged)
    Q_PROPERTY(double lastSpeechEnd READ lastSpeechEnd NOTIFY lastSpeechEndChanged)

public:
    // Seconds on a monotonic clock that keeps counting across system sleep.
    using Now = std::function<double()>;

    static inline const QString kSaveFailure =
        QStringLiteral("Couldn\u2019t save your explanation. Check available disk space.");

    // Loads nothing; `timeline` is the sidecar as the controller read it. Without a player the
    // media layer's ClipPlayer plays the clip.
    ClipEditor(QString movie, ClipTimeline timeline, Now now = {}, std::unique_ptr<ClipEditorPlayer> player = {},
               QObject* parent = nullptr);
    ~ClipEditor() override;

    const QString& movie() const { return m_movie; }
    Ink& ink() override { return *m_ink; }
    const Ink& ink() const { return *m_ink; }
    ClipEditorPlayer& player() { return *m_player; }

    bool playing() const override { return m_playing; }
    bool showsTimeline() const override { return m_showsTimeline; }
    void setShowsTimeline(bool shows) override;
    const QList<float>& waveform() const { return m_waveform; }
    double position() const override { return m_position; }
    double duration() const { return m_duration; }
    QSize size() const override { return m_size; }
    bool showMarks() const override { return m_showMarks; }
    void setShowMarks(bool shows) override;
    const std::optional<QString>& error() const override { return m_error; }
    // The island's Dismiss: the problem is taken as seen.
    void clearError() override { setError(std::nullopt); }
    bool failed() const { return m_failed; }
    bool ready() const override { return m_ready; }
    QUuid loadingID() const { return m_loadingID; }
    const ClipTimeline& timeline() const { return m_timeline; }
    const QList<ClipTimeline>& history() const { return m_history; }
    std::optional<double> beforeStroke() const { return m_beforeStroke; }
    const std::optional<ClipTimeline>& beforeVoice() const { return m_beforeVoice; }
    const QSet<qsizetype>& clearedDuringVoice() const { return m_clearedDuringVoice; }
    std::optional<double> narration() const { return m_narration; }
    double start() const { return m_start; }
    double added() const { return m_added; }
    int markCount() const { return m_markCount; }
    double lastSpeechEnd() const { return m_lastSpeechEnd; }

    // Derived on every read.
    bool speaking() const override { return m_narration.has_value(); }
    double time() const;
    double lower() const;
    double upper() const;
    double playbackProgress() const;

    // Composes the clip off the main thread and installs it in the player. The load then lives,
    // watching the player, until the item fails or cancelLoad() (or a newer load) ends it; a change of
    // loadingID asks the view for a new one. Not while speaking.
    void load();
    void cancelLoad();
    // A load is composing or watching its item.
    bool loading() const { return m_loadCancel.has_value(); }

    // The controller's operations.
    QString file() const override { return m_movie; }
    void pause() override;
    void toggle() override;
    void seek(double seconds) override;
    // Shows the frame under a dragged trim handle; none does nothing.
    void previewTrim(std::optional<double> seconds);
    void trim(std::optional<double> start, std::optional<double> end) override;
    bool canUndo() const override;
    void undo() override;
    void clear() override;
    bool inkHasMarks() const override { return !m_ink->marks().isEmpty(); }
    int voiceCount() const override { return static_cast<int>(m_timeline.voice.size()); }
    int freezeCount() const override { return m_timeline.freezes ? static_cast<int>(m_timeline.freezes->size()) : 0; }
    void setChanged(std::function<void()> changed) override { m_changed = std::move(changed); }
    // Blocks until every edit saved so far is on disk, then reports each save as it would have been.
    void landSaves() override;
    // Holds in `writers` every voice file the timeline, the take's starting point and the undo
    // history name, so the sweep never takes the file of a narration an undo would bring back.
    void holdVoiceFiles(std::shared_ptr<ActiveWriters> writers);

    // Around every ink gesture: past the narrated part a paused frame runs a stroke clock, and the
    // time the drawing took becomes a hold.
    void beginStroke();
    void endStroke();
    // Checks and prepares a new voice-over take; false refuses it.
    bool canNarrate() override;
    void beginVoice() override;
    // The first take over a screenshot, with the still's marks.
    void narrateStill(QList<ClipTimeline::Mark> marks) override;
    // Ends the take with its recording, or discards it without a file or a positive length.
    void finishVoice(std::optional<QString> file, double duration) override;
    void removeNarration() override;
    void restoreLiveMotion() override;

signals:
    void playingChanged();
    void showsTimelineChanged();
    void waveformChanged();
    void positionChanged();
    void durationChanged();
    void sizeChanged();
    void showMarksChanged();
    void errorChanged();
    void failedChanged();
    void readyChanged();
    void loadingIDChanged();
    void timelineChanged();
    void historyChanged();
    void beforeStrokeChanged();
    void beforeVoiceChanged();
    void clearedDuringVoiceChanged();
    void narrationChanged();
    void startChanged();
    void addedChanged();
    void markCountChanged();
    void lastSpeechEndChanged();

private:
    // Still time from the hold point (`position` + `added`) up to `until` becomes a hold on the timeline;
    // older marks, a trim end at or after the point and `added` move with it.
    void hold(double until);
    // Marks from the ink, a fresh revision, then the sidecar; `changed` runs only when it was written.
    void save(bool reload);
    // The report of one save: the error, or `changed` and the reload it asked for (`reloadSave` counts
    // the saves that ask for one; 0 for one that does not).
    void saved(bool written, std::uint64_t reloadSave);
    bool heldForReload() const;
    void pushHistory();
    void holdNamedVoices();

    void setPosition(double position);
    void setTimeline(ClipTimeline timeline);
    void setError(std::optional<QString> error);
    void setReady(bool ready);
    void setPlaying(bool playing);
    void setAdded(double added);
    void setMarkCount(int count);
    bool isStill() const;

    template <typename T, typename Signal>
    void assign(T& field, T value, Signal signal);

    void applyLoad(Result<ClipPlayback>& loaded);
    void startWaveform(const QList<ClipTimeline::Voice>& voices, double duration);
    void endLoad();
    void removePlaybackObservers();
    void startTimeObserver();
    void stopTimeObserver();
    void updatePosition();
    void performPendingSeek();
    void restoreForwardEnd();
    void setFailed(bool failed);

    const QString m_movie;
    Now m_now;
    std::unique_ptr<ClipEditorPlayer> m_player;
    Ink* m_ink = nullptr;

    bool m_playing = false;
    bool m_showsTimeline = true;
    QList<float> m_waveform;
    double m_position = 0;
    double m_duration = 0;
    QSize m_size;
    bool m_showMarks = true;
    std::optional<QString> m_error;
    bool m_failed = false;
    bool m_ready = false;
    QUuid m_loadingID = QUuid::createUuid();
    std::function<void()> m_changed = [] {};
    ClipTimeline m_timeline;
    QList<ClipTimeline> m_history;
    std::optional<double> m_beforeStroke;
    std::optional<ClipTimeline> m_beforeVoice;
    QSet<qsizetype> m_clearedDuringVoice;
    std::optional<double> m_narration;
    double m_start = 0;
    double m_added = 0;
    int m_markCount = 0;
    double m_lastSpeechEnd = 0;

    bool m_timeObserver = false;
    bool m_isSeekInProgress = false;
    std::optional<media::MediaTime> m_pendingSeekTime;
    struct WaveformKey {
        QList<ClipTimeline::Voice> voices;
        double duration = 0;
    };
    std::optional<WaveformKey> m_waveformKey;
    // The running load and its waveform; cancelled when the load ends.
    std::optional<CancelToken> m_loadCancel;
    std::optional<CancelToken> m_waveformCancel;
    VoiceFileHolds m_voiceHolds;

    int m_savesOnTheWay = 0;
    // Saves that compose the clip again, counted: made, reported, and the newest one the latest load
    // and the loaded clip include.
    std::uint64_t m_reloadSaves = 0;
    std::uint64_t m_reloadsReported = 0;
    std::uint64_t m_loadCovers = 0;
    std::uint64_t m_appliedCovers = 0;
    // What `ready` goes back to when the saves that held it fail.
    bool m_readyOnceSaved = false;
    bool m_closing = false;
};

}  // namespace glimmet
