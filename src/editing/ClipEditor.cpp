#include "editing/ClipEditor.h"

#include "platform/Background.h"
#include "platform/ContinuousClock.h"
#include "store/SidecarWriter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace glimmet {

namespace {

// Player times are whole 1/60000 s, as the trims and seeks are stored.
constexpr int kTimescale = 60000;

media::MediaTime playerTime(double seconds) {
    return media::MediaTime::fromSeconds(seconds, kTimescale).value_or(media::MediaTime{});
}

}  // namespace

ClipEditor::ClipEditor(QString movie, ClipTimeline timeline, Now now, std::unique_ptr<ClipEditorPlayer> player,
                       QObject* parent)
    : QObject(parent),
      m_movie(std::move(movie)),
      m_now(now ? std::move(now) : Now(continuousSeconds)),
      m_player(player ? std::move(player) : makeClipEditorPlayer()),
      m_timeline(std::move(timeline)) {
    m_ink = new Ink(false, m_timeline.marks, this);
    QPointer<ClipEditor> weak(this);
    m_ink->setPlayhead([weak] { return weak ? weak->time() : 0.0; });
    // The controller passes these on to the views that follow the editor.
    const auto announce = [this] {
        if (onStateChange) onStateChange();
    };
    connect(this, &ClipEditor::sizeChanged, this, announce);
    connect(this, &ClipEditor::narrationChanged, this, announce);
    connect(this, &ClipEditor::errorChanged, this, announce);
    connect(this, &ClipEditor::timelineChanged, this, &ClipEditor::holdNamedVoices);
    connect(this, &ClipEditor::historyChanged, this, &ClipEditor::holdNamedVoices);
    connect(this, &ClipEditor::beforeVoiceChanged, this, &ClipEditor::holdNamedVoices);
}

void ClipEditor::holdVoiceFiles(std::shared_ptr<ActiveWriters> writers) {
    m_voiceHolds.setWriters(std::move(writers));
    holdNamedVoices();
}

void ClipEditor::holdNamedVoices() {
    QSet<QString> names;
    const auto collect = [&names](const ClipTimeline& timeline) {
        for (const ClipTimeline::Voice& voice : timeline.voice) names.insert(voice.file);
    };
    collect(m_timeline);
    if (m_beforeVoice) collect(*m_beforeVoice);
    for (const ClipTimeline& entry : std::as_const(m_history)) collect(entry);
    m_voiceHolds.holdOnly(names);
}

ClipEditor::~ClipEditor() {
    // The last edits reach the disk and the owner hears of them, whenever the editor closes.
    m_closing = true;
    landSaves();
    if (m_loadCancel) m_loadCancel->cancel();
    if (m_waveformCancel) m_waveformCancel->cancel();
    removePlaybackObservers();
}

template <typename T, typename Signal>
void ClipEditor::assign(T& field, T value, Signal signal) {
    if (field == value) return;
    field = std::move(value);
    emit(this->*signal)();
}

void ClipEditor::setShowsTimeline(bool shows) { assign(m_showsTimeline, shows, &ClipEditor::showsTimelineChanged); }
void ClipEditor::setShowMarks(bool shows) { assign(m_showMarks, shows, &ClipEditor::showMarksChanged); }
void ClipEditor::setPosition(double position) { assign(m_position, position, &ClipEditor::positionChanged); }
void ClipEditor::setTimeline(ClipTimeline timeline) {
    assign(m_timeline, std::move(timeline), &ClipEditor::timelineChanged);
}
void ClipEditor::setError(std::optional<QString> error) {
    assign(m_error, std::move(error), &ClipEditor::errorChanged);
}
void ClipEditor::setReady(bool ready) {
    m_readyOnceSaved = ready;
    assign(m_ready, ready && !heldForReload(), &ClipEditor::readyChanged);
}

bool ClipEditor::heldForReload() const {
    // An edit that composes the clip again refuses input until its save has been reported, unless the
    // clip in the player was composed with it already.
    return m_reloadSaves > m_reloadsReported && m_reloadSaves > m_appliedCovers;
}
void ClipEditor::setPlaying(bool playing) { assign(m_playing, playing, &ClipEditor::playingChanged); }
void ClipEditor::setAdded(double added) { assign(m_added, added, &ClipEditor::addedChanged); }
void ClipEditor::setFailed(bool failed) { assign(m_failed, failed, &ClipEditor::failedChanged); }

double ClipEditor::time() const {
    if (m_narration) return m_start + (m_now() - *m_narration);
    if (m_beforeStroke) return m_position + (m_now() - *m_beforeStroke);
    return m_position;
}

double ClipEditor::lower() const { return m_timeline.trimStart.value_or(0); }

// During a take the bound stays where the take began, though its holds move the timeline's trim end.
double ClipEditor::upper() const {
    if (speaking()) return m_beforeVoice && m_beforeVoice->trimEnd ? *m_beforeVoice->trimEnd : m_duration;
    return m_timeline.trimEnd.value_or(m_duration);
}

double ClipEditor::playbackProgress() const {
    const double l = lower();
    const double u = upper();
    if (!(u > l)) return 0;
    return std::clamp((m_position - l) / (u - l), 0.0, 1.0);
}

// Loading

void ClipEditor::load() {
    if (m_loadCancel) cancelLoad();
    removePlaybackObservers();
    const CancelToken cancel = CancelToken::make();
    m_loadCancel = cancel;
    // The sidecar it reads holds every edit saved so far, written or still on its way.
    m_loadCovers = m_reloadSaves;
    QPointer<ClipEditor> weak(this);
    runInBackground([movie = m_movie, cancel] { return ClipPlayback::load(movie, true, cancel); },
                    [weak, cancel, covers = m_loadCovers](Result<ClipPlayback> loaded) {
                        if (!weak || cancel.isCancelled()) return;
                        weak->m_appliedCovers = covers;
                        weak->applyLoad(loaded);
                    });
}

void ClipEditor::cancelLoad() {
    if (!m_loadCancel) return;
    m_loadCancel->cancel();
    endLoad();
}

void ClipEditor::endLoad() {
    m_loadCancel.reset();
    if (m_waveformCancel) m_waveformCancel->cancel();
    m_waveformCancel.reset();
    removePlaybackObservers();
}

void ClipEditor::applyLoad(Result<ClipPlayback>& loaded) {
    if (!loaded) {
        setFailed(true);
        setReady(false);
        endLoad();
        return;
    }
    ClipPlayback& clip = loaded.value();
    setTimeline(clip.timeline);
    m_ink->setMarks(m_timeline.marks);
    assign(m_duration, clip.duration, &ClipEditor::durationChanged);
    assign(m_lastSpeechEnd, clip.lastSpeechEnd, &ClipEditor::lastSpeechEndChanged);
    assign(m_size, clip.size, &ClipEditor::sizeChanged);
    setError(clip.warning);

    m_player->setItem(clip.composition);
    m_player->setForwardEnd(playerTime(upper()));
    seek(m_position);
    setReady(true);
    startWaveform(clip.playableVoices, clip.duration);

    QPointer<ClipEditor> weak(this);
    m_player->onFailed = [weak] {
        if (!weak) return;
        weak->setFailed(true);
        weak->setReady(false);
        weak->setPlaying(false);
        weak->stopTimeObserver();
        weak->endLoad();
    };
    m_player->onEnd = [weak] {
        if (!weak) return;
        weak->setPlaying(false);
        weak->setPosition(weak->upper());
        weak->stopTimeObserver();
    };
    if (m_player->failed()) m_player->onFailed();
}

// Reloads after marks, trims or freezes keep the waveform; only other voices or another length
// compute it again.
void ClipEditor::startWaveform(const QList<ClipTimeline::Voice>& voices, double duration) {
    if (m_waveformKey && m_waveformKey->voices == voices && std::abs(m_waveformKey->duration - duration) <= 0.001)
        return;
    if (voices.isEmpty()) {
        assign(m_waveform, QList<float>{}, &ClipEditor::waveformChanged);
        m_waveformKey = WaveformKey{{}, duration};
        return;
    }
    if (m_waveformCancel) m_waveformCancel->cancel();
    const CancelToken cancel = CancelToken::make();
    m_waveformCancel = cancel;
    QPointer<ClipEditor> weak(this);
    runInBackground(
        [movie = m_movie, voices, duration, cancel] { return ClipPlayback::waveform(movie, voices, duration, cancel); },
        [weak, cancel, voices, duration](QList<float> peaks) {
            if (!weak || cancel.isCancelled()) return;
            weak->m_waveformCancel.reset();
            weak->assign(weak->m_waveform, std::move(peaks), &ClipEditor::waveformChanged);
            weak->m_waveformKey = WaveformKey{voices, duration};
        });
}

void ClipEditor::removePlaybackObservers() {
    stopTimeObserver();
    m_player->onFailed = {};
    m_player->onEnd = {};
}

void ClipEditor::startTimeObserver() {
    if (m_timeObserver) return;
    m_timeObserver = true;
    QPointer<ClipEditor> weak(this);
    m_player->onTick = [weak] {
        if (!weak || !weak->m_playing) return;
        weak->updatePosition();
        if (!weak->m_player->running() && weak->m_position >= weak->upper() - 0.02) {
            weak->setPlaying(false);
            weak->setPosition(weak->upper());
            weak->stopTimeObserver();
        }
    };
}

void ClipEditor::stopTimeObserver() {
    m_player->onTick = {};
    m_timeObserver = false;
}

void ClipEditor::updatePosition() {
    if (!m_player->hasItem()) return;
    const double t = m_player->currentTime().seconds();
    if (!std::isfinite(t)) return;
    setPosition(std::min(std::max(t, lower()), upper()));
}

// Playback

void ClipEditor::toggle() {
    if (!m_ready || m_beforeStroke) return;
    if (speaking() && isStill()) return;
    if (m_playing) {
        pause();
        return;
    }
    if (m_position >= upper() - 0.01) {
        if (speaking()) return;
        seek(lower());
    }
    // The time the picture stood still during the take becomes a hold at the paused frame.
    if (speaking()) hold(time());
    m_player->play();
    setPlaying(true);
    startTimeObserver();
}

void ClipEditor::pause() {
    if (!m_playing) return;
    m_player->pause();
    updatePosition();
    setPlaying(false);
    stopTimeObserver();
}

void ClipEditor::seek(double seconds) {
    if (speaking() || m_beforeStroke || !std::isfinite(seconds)) return;
    setPosition(std::min(std::max(seconds, lower()), upper()));
    // Never onto the very end of the range.
    const double target = std::min(m_position, std::max(upper() - 0.004, 0.0));
    m_pendingSeekTime = playerTime(target);
    if (!m_isSeekInProgress) performPendingSeek();
}

// One player seek at a time; calls made meanwhile collapse into one more seek to the latest target.
void ClipEditor::performPendingSeek() {
    if (!m_pendingSeekTime) {
        m_isSeekInProgress = false;
        return;
    }
    const media::MediaTime target = *std::exchange(m_pendingSeekTime, std::nullopt);
    m_isSeekInProgress = true;
    QPointer<ClipEditor> weak(this);
    m_player->seek(target, [weak] {
        if (weak) weak->performPendingSeek();
    });
}

void ClipEditor::previewTrim(std::optional<double> seconds) {
    if (!seconds || speaking() || !std::isfinite(*seconds)) return;
    setPosition(std::min(*seconds, std::max(m_duration - 0.001, 0.0)));
    // Frames past the present trim end must show while its handle is dragged.
    m_player->setForwardEnd(std::nullopt);
    m_pendingSeekTime = playerTime(m_position);
    if (!m_isSeekInProgress) performPendingSeek();
}

void ClipEditor::restoreForwardEnd() { m_player->setForwardEnd(playerTime(upper())); }

void ClipEditor::trim(std::optional<double> start, std::optional<double> end) {
    if (!m_ready || speaking() || m_beforeStroke) return;
    if ((start && !std::isfinite(*start)) || (end && !std::isfinite(*end))) return;
    pause();
    const double u = upper();
    const double l = lower();
    double newStart = 0;
    double newEnd = m_duration;
    if (start || end) {
        // Each bound stays 0.1 s away from the other as it was before the call.
        newStart = std::min(std::max(start.value_or(l), 0.0), u - 0.1);
        newEnd = std::max(std::min(end.value_or(u), m_duration), l + 0.1);
    }
    // Also lifts the bound a trim preview took away when nothing else changes.
    restoreForwardEnd();
    if (newStart < 0 || newEnd > m_duration) return;
    if (newStart == l && newEnd == u) return;

    pushHistory();
    ClipTimeline edited = m_timeline;
    edited.trimStart = newStart == 0 ? std::nullopt : std::optional(newStart);
    edited.trimEnd = newEnd == m_duration ? std::nullopt : std::optional(newEnd);
    setTimeline(std::move(edited));
    restoreForwardEnd();
    seek(start || !end ? lower() : upper());
    save(false);
}

// Holds

void ClipEditor::hold(double until) {
    const double at = m_position + m_added;
    const double gap = until - at;
    if (!(gap > 0.001)) return;
    ClipTimeline edited = m_timeline;
    if (!edited.holds) edited.holds = QList<ClipTimeline::Hold>{};
    edited.holds->append({at, gap});
    if (edited.trimEnd && !(*edited.trimEnd < at)) *edited.trimEnd += gap;
    setTimeline(std::move(edited));
    setAdded(m_added + gap);

    // Marks that existed before this take or stroke move with the hold; later ones are already
    // stamped on the new time line.
    QList<ClipTimeline::Mark> marks = m_ink->marks();
    const qsizetype older = std::min<qsizetype>(marks.size(), m_markCount);
    for (qsizetype i = 0; i < older; ++i) {
        ClipTimeline::Mark& mark = marks[i];
        for (ClipTimeline::Sample& sample : mark.samples)
            if (sample.time > at) sample.time += gap;
        if (mark.end && *mark.end > at && !m_clearedDuringVoice.contains(i)) *mark.end += gap;
    }
    m_ink->setMarks(std::move(marks));
}

void ClipEditor::setMarkCount(int count) { assign(m_markCount, count, &ClipEditor::markCountChanged); }

bool ClipEditor::isStill() const { return QFileInfo(m_movie).suffix() == QStringLiteral("png"); }

// Strokes

void ClipEditor::beginStroke() {
    if (speaking()) return;
    setMarkCount(static_cast<int>(m_ink->marks().size()));
    // Inside the narrated part or while playing every sample gets the current position.
    if (!m_playing && m_position >= m_lastSpeechEnd)
        assign(m_beforeStroke, std::optional(m_now()), &ClipEditor::beforeStrokeChanged);
}

void ClipEditor::endStroke() {
    if (speaking()) return;
    pushHistory();
    const bool clocked = m_beforeStroke.has_value();
    const double strokeTime = time() - m_position;
    QList<ClipTimeline::Mark> marks = m_ink->marks();
    if (clocked && m_markCount < marks.size() && !marks.at(m_markCount).samples.isEmpty()) {
        marks[m_markCount].samples.first().time = m_position;
        m_ink->setMarks(marks);
    }
    assign(m_beforeStroke, std::optional<double>{}, &ClipEditor::beforeStrokeChanged);

    const bool tap = !marks.isEmpty() && marks.last().samples.size() == 1;
    const double drawing = tap ? 0 : strokeTime;
    // At the very end of the clip even a tap gets a hold, or it could never be seen.
    std::optional<double> length;
    if (m_position >= m_duration - 0.02)
        length = std::max(drawing, Ink::kTapSeconds);
    else if (drawing > 0)
        length = drawing;
    if (length) {
        setAdded(0);
        hold(m_position + *length);
        // The playhead stands where the stroke ended, inside the new hold.
        setPosition(m_position + strokeTime);
    }
    save(length.has_value());
}

// Voice-over

bool ClipEditor::canNarrate() {
    if (!m_ready || m_beforeStroke) return false;
    if (m_lastSpeechEnd > m_position + 0.001) {
        if (m_lastSpeechEnd > upper() + 0.001) {
            setError(QStringLiteral("Reset the trim to continue the voiceover."));
            return false;
        }
        // The new take continues from the end of the last one.
        pause();
        seek(m_lastSpeechEnd);
    }
    setError(std::nullopt);
    return true;
}

void ClipEditor::beginVoice() {
    if (isStill()) pause();
    if (m_playing) updatePosition();
    assign(m_clearedDuringVoice, QSet<qsizetype>{}, &ClipEditor::clearedDuringVoiceChanged);
    assign(m_beforeVoice, std::optional(m_timeline), &ClipEditor::beforeVoiceChanged);
    assign(m_start, m_position, &ClipEditor::startChanged);
    setAdded(0);
    setMarkCount(static_cast<int>(m_ink->marks().size()));
    assign(m_narration, std::optional(m_now()), &ClipEditor::narrationChanged);
    setShowMarks(true);
    // A playing movie goes on, silent, under the voice.
    m_player->setMuted(true);
}

void ClipEditor::narrateStill(QList<ClipTimeline::Mark> marks) {
    ClipTimeline edited = m_timeline;
    edited.marks = marks;
    setTimeline(std::move(edited));
    m_ink->setMarks(std::move(marks));
    beginVoice();
}

void ClipEditor::finishVoice(std::optional<QString> file, double duration) {
    if (!speaking()) return;
    pause();
    m_player->setMuted(false);
    assign(m_narration, std::optional<double>{}, &ClipEditor::narrationChanged);
    if (file && duration > 0 && std::isfinite(duration)) {
        // One undo step takes back the whole take.
        if (m_beforeVoice) {
            m_history.append(*m_beforeVoice);
            emit historyChanged();
        }
        // Whatever the voice lasted beyond the video that played becomes a final hold.
        hold(m_start + duration);
        if (isStill()) assign(m_duration, m_duration + m_added, &ClipEditor::durationChanged);
        ClipTimeline edited = m_timeline;
        edited.voice.append({m_start, QFileInfo(*file).fileName()});
        setTimeline(std::move(edited));
        setPosition(m_start);
        save(true);
        assign(m_beforeVoice, std::optional<ClipTimeline>{}, &ClipEditor::beforeVoiceChanged);
    } else if (m_beforeVoice) {
        // A discarded take drops its marks and clears with it; nothing is saved.
        ClipTimeline restored = *m_beforeVoice;
        QList<ClipTimeline::Mark> marks = restored.marks;
        setTimeline(std::move(restored));
        m_ink->setMarks(std::move(marks));
        assign(m_beforeVoice, std::optional<ClipTimeline>{}, &ClipEditor::beforeVoiceChanged);
    }
    assign(m_clearedDuringVoice, QSet<qsizetype>{}, &ClipEditor::clearedDuringVoiceChanged);
}

void ClipEditor::removeNarration() {
    if (m_timeline.voice.isEmpty() || speaking() || m_beforeStroke) return;
    pause();
    pushHistory();
    // Freezes and marks stay; mark times keep the shifts the holds gave them.
    ClipTimeline edited = m_timeline;
    edited.voice.clear();
    edited.holds.reset();
    edited.trimStart.reset();
    edited.trimEnd.reset();
    setTimeline(std::move(edited));
    setPosition(0);
    save(true);
}

void ClipEditor::restoreLiveMotion() {
    if (!m_timeline.freezes || m_timeline.freezes->isEmpty() || speaking() || m_beforeStroke) return;
    pause();
    pushHistory();
    ClipTimeline edited = m_timeline;
    edited.freezes.reset();
    setTimeline(std::move(edited));
    save(true);
}

// Undo and saving

void ClipEditor::pushHistory() {
    m_history.append(m_timeline);
    emit historyChanged();
}

bool ClipEditor::canUndo() const {
    if (speaking()) return m_ink->marks().size() > m_markCount;
    return !m_history.isEmpty() || m_ink->canUndo();
}

void ClipEditor::undo() {
    if (!canUndo() || m_beforeStroke) return;
    if (speaking()) {
        m_ink->finish();
        QList<ClipTimeline::Mark> marks = m_ink->marks();
        if (!marks.isEmpty()) marks.removeLast();
        m_ink->setMarks(std::move(marks));
        setShowMarks(true);
        return;
    }
    if (m_history.isEmpty()) {
        m_ink->undo();
        save(false);
        return;
    }
    ClipTimeline entry = m_history.takeLast();
    emit historyChanged();
    const bool reload = entry.holds != m_timeline.holds || entry.freezes != m_timeline.freezes ||
                        entry.voice.size() != m_timeline.voice.size();
    QList<ClipTimeline::Mark> marks = entry.marks;
    setTimeline(std::move(entry));
    if (!reload) {
        restoreForwardEnd();
        seek(m_position);
    }
    setShowMarks(true);
    m_ink->setMarks(std::move(marks));
    save(reload);
}

void ClipEditor::clear() {
    if (!m_ink->canUndo() || m_beforeStroke) return;
    setShowMarks(true);
    if (speaking()) {
        const double t = time();
        const QSet<qsizetype> cleared = m_clearedDuringVoice;
        const QList<ClipTimeline::Mark>& marks = m_ink->marks();
        for (qsizetype i = 0; i < marks.size(); ++i)
            if (marks.at(i).isVisible(t)) m_clearedDuringVoice.insert(i);
        if (cleared != m_clearedDuringVoice) emit clearedDuringVoiceChanged();
    } else {
        pushHistory();
    }
    m_ink->clear();
    // During a take the clearing is saved with the take, or dropped with it.
    if (!speaking()) save(false);
}

void ClipEditor::save(bool reload) {
    if (m_ink->marks().isEmpty()) setShowMarks(true);
    ClipTimeline edited = m_timeline;
    edited.marks = m_ink->marks();
    // Render caches key on the revision.
    edited.revision = QUuid::createUuid();
    setTimeline(std::move(edited));
    // 0: composes nothing again.
    std::uint64_t reloadSave = 0;
    if (reload) {
        reloadSave = ++m_reloadSaves;
        assign(m_ready, false, &ClipEditor::readyChanged);
    }
    ++m_savesOnTheWay;
    // Written off the main thread in the order of the edits; until it is on disk, every reader of the
    // sidecar gets this timeline.
    SidecarWriter::shared().write(
        m_movie, m_timeline, this, [this, reloadSave](Result<void> written) { saved(written.ok(), reloadSave); },
        SidecarWriter::Unreadable::saveOver);
}

void ClipEditor::saved(bool written, std::uint64_t reloadSave) {
    --m_savesOnTheWay;
    if (reloadSave) m_reloadsReported = reloadSave;
    if (m_closing) {
        if (written && m_changed) m_changed();
        return;
    }
    if (!written) {
        // The edit stays in memory; a later save that succeeds writes it.
        setError(kSaveFailure);
        assign(m_ready, m_readyOnceSaved && !heldForReload(), &ClipEditor::readyChanged);
        return;
    }
    if (m_changed) m_changed();
    // A load begun after the edit composes it already.
    if (!reloadSave || m_loadCovers >= reloadSave) return;
    pause();
    setReady(false);
    assign(m_loadingID, QUuid::createUuid(), &ClipEditor::loadingIDChanged);
}

void ClipEditor::landSaves() {
    if (m_savesOnTheWay == 0) return;
    if (const auto sidecar = ClipTimeline::sidecarPath(m_movie)) SidecarWriter::shared().waitFor(*sidecar);
    // Every report is posted by now.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

}  // namespace glimmet
