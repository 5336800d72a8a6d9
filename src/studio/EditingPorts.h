#pragma once

#include "platform/Result.h"
#include "store/ClipTimeline.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace glimmet {

class ActiveWriters;
class ClipRecording;
class Ink;
class LivePreview;

// The pieces of clip editing the controller drives: the editor of the open recording or narrated
// still, the marks and freeze of a recording in progress, and the narration recorder. The editing
// subsystem provides the real ones through an EditingFactory.

class ClipEditorPort {
public:
    virtual ~ClipEditorPort() = default;

    virtual QString file() const = 0;
    virtual void pause() = 0;
    virtual void toggle() = 0;
    virtual void undo() = 0;
    virtual void clear() = 0;
    // Both none resets the trim.
    virtual void trim(std::optional<double> start, std::optional<double> end) = 0;
    virtual void seek(double seconds) = 0;
    virtual bool canUndo() const = 0;
    virtual double position() const = 0;
    virtual bool ready() const = 0;
    virtual bool playing() const = 0;
    virtual bool showsTimeline() const = 0;
    virtual void setShowsTimeline(bool shows) = 0;
    virtual bool showMarks() const = 0;
    virtual void setShowMarks(bool shows) = 0;
    virtual bool inkHasMarks() const = 0;
    // Voice segments of the timeline being edited.
    virtual int voiceCount() const = 0;
    // Frozen stretches of the recording's live motion, and bringing the motion back.
    virtual int freezeCount() const = 0;
    virtual void restoreLiveMotion() = 0;
    // Pixel size of the clip; empty until known.
    virtual QSize size() const = 0;
    // A voice-over take runs.
    virtual bool speaking() const = 0;
    // The marks drawn over the clip; its clock is the editor's time.
    virtual Ink& ink() = 0;
    // Checks and prepares a new voice-over take; false refuses it (the editor shows why).
    virtual bool canNarrate() = 0;
    virtual void beginVoice() = 0;
    // The first take over a screenshot, with the still's marks.
    virtual void narrateStill(QList<ClipTimeline::Mark> marks) = 0;
    // Ends the take with its recording, or discards it without a file or a positive length.
    virtual void finishVoice(std::optional<QString> file, double duration) = 0;
    // Drops every voice segment, the holds and both trims.
    virtual void removeNarration() = 0;
    // Runs on the main thread after every successful save of the timeline.
    virtual void setChanged(std::function<void()> changed) = 0;
    // Blocks until the saves made so far are written and reported.
    virtual void landSaves() {}
    // A failed save or a trim conflict; none while there is none. Changes call onStateChange.
    virtual const std::optional<QString>& error() const = 0;
    virtual void clearError() = 0;

    // Called on the main thread when a value the views read changes (the size becomes known, a take
    // starts speaking); installed by the controller.
    std::function<void()> onStateChange = [] {};
};

class LiveTakePort {
public:
    virtual ~LiveTakePort() = default;

    virtual QString movie() const = 0;
    // The marks drawn over the live picture; its clock is the take clock.
    virtual Ink& ink() = 0;
    // Starts a voice take, or stops the one recording.
    virtual void toggleMic() = 0;
    // A voice take records or is starting.
    virtual bool micActive() const = 0;
    // Why the last voice take failed to start; empty when it did not. Changes call onStateChange.
    virtual QString micIssue() const = 0;
    // The island's Dismiss: the problem is taken as seen.
    virtual void clearMicIssue() = 0;
    virtual void toggleFreeze(LivePreview* preview) = 0;
    virtual void undoMark() = 0;
    virtual void clearMarks() = 0;
    virtual bool canUndoMark() const = 0;
    // The picture the take is frozen on; null while live.
    virtual QImage frozenFrame() const = 0;
    // The take's voice-over recorder while it has one (recording, starting, or idle after a failed start).
    virtual ClipRecording* mic() const { return nullptr; }
    // Once per take; later calls do nothing.
    virtual void finish() = 0;
    // Writes the movie's sidecar when the take holds anything to render.
    virtual Result<void> save() = 0;
    // Stops a running voice take and deletes the voice files; the movie stays.
    virtual void cancel() = 0;

    // Called on the main thread when a value the views read changes (the frozen frame); installed by the
    // controller.
    std::function<void()> onStateChange = [] {};
};

class NarrationPort {
public:
    virtual ~NarrationPort() = default;

    // A recorder runs.
    virtual bool recording() const = 0;
    // The microphone request and start are pending.
    virtual bool starting() const = 0;
    virtual void startVoice() = 0;
    virtual void stopVoice() = 0;
    virtual void cancelVoice() = 0;
    virtual QString issue() const = 0;
    virtual void clearIssue() = 0;
    // Input level 0…1 while recording, 0 otherwise.
    virtual float level() const = 0;
    // The recorder itself, for views that follow its level as it changes; none where there is no real one.
    virtual ClipRecording* recorder() const { return nullptr; }

    std::function<void()> onStart = [] {};
    std::function<void(std::optional<QString> file, double seconds)> onStop = [](std::optional<QString>, double) {};
    // Whether it records or starts, or its issue, changed.
    std::function<void()> onChange = [] {};
};

class EditingFactory {
public:
    virtual ~EditingFactory() = default;

    virtual std::unique_ptr<ClipEditorPort> makeEditor(const QString& file, const ClipTimeline& timeline) = 0;
    // `start` is the recording's start in the controller's clock seconds; `now` reads that clock.
    virtual std::unique_ptr<LiveTakePort> makeLiveTake(const QString& movie, double start,
                                                       std::function<double()> now) = 0;
    virtual std::unique_ptr<NarrationPort> makeNarration(const QString& base) = 0;
    // The store's writers, in which editors and takes hold the voice files only they still name.
    virtual void useWriters(std::shared_ptr<ActiveWriters> writers) { (void)writers; }
};

}  // namespace glimmet
