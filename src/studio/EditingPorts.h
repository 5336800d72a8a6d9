#pragma once

#include "platform/Result.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace glimmet {

class LivePreview;
struct ClipTimeline;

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
    // Runs on the main thread after every successful save of the timeline.
    virtual void setChanged(std::function<void()> changed) = 0;

    // Called on the main thread when a value the views read changes (the size becomes known, a take
    // starts speaking); installed by the controller.
    std::function<void()> onStateChange = [] {};
};

class LiveTakePort {
public:
    virtual ~LiveTakePort() = default;

    virtual QString movie() const = 0;
    virtual void toggleMic() = 0;
    virtual void toggleFreeze(LivePreview* preview) = 0;
    virtual void undoMark() = 0;
    virtual void clearMarks() = 0;
    virtual bool canUndoMark() const = 0;
    // The picture the take is frozen on; null while live.
    virtual QImage frozenFrame() const = 0;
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
    // Input level 0…1 while recording, 0 otherwise.
    virtual float level() const = 0;

    std::function<void()> onStart = [] {};
    std::function<void(std::optional<QString> file, double seconds)> onStop = [](std::optional<QString>, double) {};
};

class EditingFactory {
public:
    virtual ~EditingFactory() = default;

    virtual std::unique_ptr<ClipEditorPort> makeEditor(const QString& file, const ClipTimeline& timeline) = 0;
    // `start` is the recording's start in the controller's clock seconds; `now` reads that clock.
    virtual std::unique_ptr<LiveTakePort> makeLiveTake(const QString& movie, double start,
                                                       std::function<double()> now) = 0;
    virtual std::unique_ptr<NarrationPort> makeNarration(const QString& base) = 0;
};

}  // namespace glimmet
