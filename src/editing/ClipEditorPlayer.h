#pragma once

#include "media/Composition.h"
#include "media/MediaTime.h"

#include <functional>
#include <memory>
#include <optional>

namespace glimmet {

namespace media {
class ClipPlayer;
}

// What the clip editor asks of its player. The real one is the media layer's ClipPlayer; tests put a
// player in its place whose seeks complete when the test says so.
class ClipEditorPlayer {
public:
    virtual ~ClipEditorPlayer() = default;

    // Replaces the item, paused at its start.
    virtual void setItem(const media::Composition& composition) = 0;
    virtual bool hasItem() const = 0;
    virtual bool failed() const = 0;
    virtual media::MediaTime currentTime() const = 0;
    // The clock runs (a rate other than 0).
    virtual bool running() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void setMuted(bool muted) = 0;
    // None lets the item play to its end.
    virtual void setForwardEnd(std::optional<media::MediaTime> end) = 0;
    // The completion runs on the main thread, also for a seek that a later one replaced.
    virtual void seek(media::MediaTime time, std::function<void()> completion) = 0;
    // The player the review picture shows; none for a stand-in.
    virtual media::ClipPlayer* picture() { return nullptr; }

    // Observers, called on the main thread; an empty function is no observer.
    std::function<void()> onTick;
    std::function<void()> onEnd;
    std::function<void()> onFailed;
};

// The editor's player over the media layer's ClipPlayer.
std::unique_ptr<ClipEditorPlayer> makeClipEditorPlayer();

}  // namespace glimmet
