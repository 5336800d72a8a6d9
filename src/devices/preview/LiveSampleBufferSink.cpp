/*
 * Offers each sample to the attached renderer and remembers the latest. The lock covers only the
 * exchange of members; the renderer is called after it is released, through a shared pointer that
 * keeps it alive for the call.
 */
#include "devices/preview/LiveSampleBufferSink.h"

namespace glimmet {

void LiveSampleBufferSink::attach(const std::shared_ptr<SampleBufferRenderer>& renderer) {
    std::optional<VideoSample> kept;
    {
        std::lock_guard guard(m_lock);
        m_renderer = renderer;
        kept = m_latestSample;
    }
    if (renderer && kept) enqueueOn(*renderer, *kept);
}

void LiveSampleBufferSink::enqueue(const VideoSample& sample) {
    std::shared_ptr<SampleBufferRenderer> renderer;
    {
        std::lock_guard guard(m_lock);
        m_latestSample = sample;
        renderer = m_renderer.lock();
    }
    if (renderer) enqueueOn(*renderer, sample);
}

void LiveSampleBufferSink::flush() {
    std::shared_ptr<SampleBufferRenderer> renderer;
    {
        std::lock_guard guard(m_lock);
        // Without this, a renderer attached later would be given the old picture.
        m_latestSample.reset();
        renderer = m_renderer.lock();
    }
    if (renderer) renderer->flushRemovingDisplayedImage();
}

std::optional<VideoSample> LiveSampleBufferSink::latestSample() const {
    std::lock_guard guard(m_lock);
    return m_latestSample;
}

// Taking the sample by value keeps the flag set below out of the remembered copy.
void LiveSampleBufferSink::enqueueOn(SampleBufferRenderer& renderer, VideoSample sample) {
    if (renderer.status() == SampleBufferRenderer::Status::failed) renderer.flush();
    // A busy renderer drops the sample; the next one replaces it.
    if (!renderer.isReadyForMoreMediaData()) return;
    sample.displayImmediately = true;
    renderer.enqueue(sample);
}

}  // namespace glimmet
