#pragma once

#include "devices/preview/VideoSample.h"

namespace glimmet {

// The renderer of a live surface's direct-stream display layer. Called from any thread; an
// implementation guards its own state.
class SampleBufferRenderer {
public:
    enum class Status { unknown, rendering, failed };

    virtual ~SampleBufferRenderer() = default;

    virtual Status status() const = 0;
    virtual bool isReadyForMoreMediaData() const = 0;
    virtual void enqueue(const VideoSample& sample) = 0;
    // Drops queued samples; the displayed picture stays.
    virtual void flush() = 0;
    // Drops queued samples and the displayed picture, so the layer shows nothing.
    virtual void flushRemovingDisplayedImage() = 0;
};

}  // namespace glimmet
