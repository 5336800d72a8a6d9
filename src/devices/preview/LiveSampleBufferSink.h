#pragma once

#include "devices/preview/SampleBufferRenderer.h"
#include "devices/preview/VideoSample.h"

#include <memory>
#include <mutex>
#include <optional>

namespace glimmet {

// Hands direct-stream samples from the capture thread to the attached display layer's renderer,
// keeping the last one so a layer attached later shows it at once. Thread-safe; the renderer is
// never called with the lock held and never kept alive by the sink.
class LiveSampleBufferSink {
public:
    // A renderer or nothing (detaches the previous one).
    void attach(const std::shared_ptr<SampleBufferRenderer>& renderer);
    void enqueue(const VideoSample& sample);
    // Drops the kept sample and clears the attached layer.
    void flush();

    std::optional<VideoSample> latestSample() const;

private:
    static void enqueueOn(SampleBufferRenderer& renderer, VideoSample sample);

    mutable std::mutex m_lock;
    std::weak_ptr<SampleBufferRenderer> m_renderer;
    std::optional<VideoSample> m_latestSample;
};

}  // namespace glimmet
