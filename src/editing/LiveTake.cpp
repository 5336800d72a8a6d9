/*
 * Gathers ink, freezes and voice takes into one timeline while the recording runs. An edit copies
 * the timeline, changes the copy and hands it to `setTimeline`, which signals if it differs; voice
 * takes arrive through the recorder's callbacks. `finish` closes what is still open and fixes the
 * duration, then `save` writes the timeline out, or `cancel` deletes the voice files. Marks enter
 * the timeline in `finish`, so it has to come before `save`.
 */
#include "editing/LiveTake.h"

#include "devices/preview/LivePreview.h"
#include "platform/ContinuousClock.h"
#include "platform/SafeName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUuid>

#include <algorithm>

namespace glimmet {

LiveTake::LiveTake(QString movie, double start, Now now, std::shared_ptr<ActiveWriters> writers, QObject* parent)
    : QObject(parent),
      m_movie(std::move(movie)),
      m_start(start),
      m_now(now ? std::move(now) : Now(continuousSeconds)),
      m_holds(std::move(writers)) {
    m_ink = new Ink(false, {}, this);
    QPointer<LiveTake> weak(this);
    // The ink is a child, deleted in ~QObject when `m_now` is already destroyed; the pointer is
    // null by then, so a late reading gives 0.
    m_ink->setPlayhead([weak] { return weak ? weak->clock() : 0.0; });
}

LiveTake::~LiveTake() {
    // The recorder's reports hold the take weakly; none arrives once it is gone.
    if (m_mic) {
        // The weak pointers clear in ~QObject, after this body and the members' destruction, so
        // empty callbacks keep a report from reaching a half-destroyed take.
        m_mic->onStart = [] {};
        m_mic->onStop = [](std::optional<QString>, double) {};
    }
}

double LiveTake::clock() const { return std::max(0.0, m_now() - m_start); }

void LiveTake::announce() {
    if (onStateChange) onStateChange();
}

void LiveTake::setTimeline(ClipTimeline timeline) {
    if (m_timeline == timeline) return;
    m_timeline = std::move(timeline);
    emit timelineChanged();
}

void LiveTake::setFrozenFrame(QImage frame) {
    if (m_frozenFrame.isNull() && frame.isNull()) return;
    m_frozenFrame = std::move(frame);
    emit frozenFrameChanged();
    announce();
}

void LiveTake::setMic(std::unique_ptr<ClipRecording> mic) {
    if (!m_mic && !mic) return;
    m_mic = std::move(mic);
    emit micChanged();
    announce();
}

void LiveTake::toggleMic() {
    // An idle recorder left by a failed start falls through and is replaced by a new one.
    if (m_mic && m_mic->isActive()) {
        // The recorder reports the take through onStop before it returns.
        m_mic->stopVoice();
        setMic(nullptr);
        return;
    }
    auto mic = std::make_unique<ClipRecording>(m_movie);
    QPointer<LiveTake> weak(this);
    mic->onStart = [weak] {
        if (!weak) return;
        // Read when the recorder reports its start, not at the click, so any delay in starting
        // does not shift the voice.
        weak->m_voiceStart = weak->m_ink->now();
        emit weak->voiceStartChanged();
        weak->announce();
    };
    mic->onStop = [weak](std::optional<QString> file, double) {
        if (!weak || !file) return;
        const QString name = QFileInfo(*file).fileName();
        // Held before the timeline names it, so the file is already covered when listeners hear of
        // the new voice.
        weak->m_holds.add(name);
        ClipTimeline edited = weak->m_timeline;
        edited.voice.append({weak->m_voiceStart, name});
        weak->setTimeline(std::move(edited));
        weak->announce();
    };
    ClipRecording* raw = mic.get();
    connect(raw, &ClipRecording::activeChanged, this, &LiveTake::announce);
    connect(raw, &ClipRecording::issueChanged, this, &LiveTake::announce);
    setMic(std::move(mic));
    // Started after `setMic`, so reports made during the start find the recorder in `m_mic`.
    raw->startVoice();
}

void LiveTake::toggleFreeze(LivePreview* preview) {
    if (!m_frozenFrame.isNull()) {
        const double t = m_ink->now();
        endFreeze(t);
        // Marks drawn on the frozen picture vanish with it.
        m_ink->clear();
        return;
    }
    if (!preview) return;
    QImage picture = preview->frame();
    if (picture.isNull() && preview->snapshotCurrentFrame) picture = preview->snapshotCurrentFrame().value_or(QImage());
    if (picture.isNull()) return;

    const double last = m_timeline.freezes && !m_timeline.freezes->isEmpty()
                            ? m_timeline.freezes->last().at + m_timeline.freezes->last().duration
                            : 0;
    const double now = m_ink->now();
    std::optional<double> frameTime;
    if (preview->currentFrameTimeProvider) frameTime = preview->currentFrameTimeProvider();
    if (!frameTime) frameTime = preview->frameTime();
    // The freeze begins at the picture the user saw, never after the take clock nor inside the last freeze.
    m_frozenAt = std::max(last, std::min(frameTime.value_or(now), now));
    emit frozenAtChanged();
    setFrozenFrame(std::move(picture));
}

// Does nothing unless a picture is frozen, so `finish` can call it unconditionally. A freeze of no
// length is dropped.
void LiveTake::endFreeze(double at) {
    if (m_frozenFrame.isNull()) return;
    setFrozenFrame({});
    const double length = at - m_frozenAt;
    if (length <= 0) return;
    ClipTimeline edited = m_timeline;
    if (!edited.freezes) edited.freezes.emplace();
    edited.freezes->append({m_frozenAt, length});
    setTimeline(std::move(edited));
}

void LiveTake::finish() {
    if (m_timeline.liveDuration) return;
    m_ink->finish();
    // Read once, so a freeze still open ends exactly at the take's duration.
    const double t = m_ink->now();
    ClipTimeline edited = m_timeline;
    edited.liveDuration = t;
    setTimeline(std::move(edited));
    endFreeze(t);
    if (m_mic) {
        // A take still recording is kept: its stop report appends it.
        m_mic->stopVoice();
        setMic(nullptr);
    }
    // Copied afresh, because ending the freeze and stopping the voice have changed the timeline;
    // writing back the earlier copy would lose both.
    edited = m_timeline;
    edited.marks = m_ink->marks();
    setTimeline(std::move(edited));
}

Result<void> LiveTake::save() {
    if (!m_timeline.needsRender()) return {};
    ClipTimeline edited = m_timeline;
    edited.revision = QUuid::createUuid();
    setTimeline(std::move(edited));
    Result<void> saved = m_timeline.save(m_movie);
    // Once the sidecar names the takes, it keeps them; a take that could not be saved is left to the sweep.
    m_holds.clear();
    return saved;
}

void LiveTake::cancel() {
    if (m_mic) {
        m_mic->cancelVoice();
        setMic(nullptr);
    }
    const QDir folder = QFileInfo(m_movie).dir();
    // Only bare file names are removed, which keeps the deletion inside the movie's folder.
    for (const ClipTimeline::Voice& voice : std::as_const(m_timeline.voice))
        if (isSafeBareName(voice.file)) QFile::remove(folder.filePath(voice.file));
    m_holds.clear();
}

}  // namespace glimmet
