/*
 * Checks what LiveSampleBufferSink does with samples, using a fake renderer that records what it
 * is handed and how often it is flushed. The sink keeps the newest sample whether or not a
 * renderer can take it, and hands it to a renderer attached later. A flush ends that: it drops the
 * kept sample and clears the attached renderer.
 */
#include "devices/preview/LiveSampleBufferSink.h"

#include "support/FakeSampleBufferRenderer.h"

#include <gtest/gtest.h>

namespace glimmet {
namespace {

VideoSample sampleOf(qint64 time) {
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    return {image, time, false};
}

TEST(LiveSampleBufferSink, SampleWithoutLayerIsOnlyKept) {
    LiveSampleBufferSink sink;
    sink.enqueue(sampleOf(1));
    ASSERT_TRUE(sink.latestSample().has_value());
    EXPECT_EQ(sink.latestSample()->presentationTimeUs, 1);
}

// Only the newest sample is replayed, not the backlog: of times 1 and 2 the renderer gets 2. It is
// marked for immediate display.
TEST(LiveSampleBufferSink, LayerAttachedLaterShowsTheLastSampleAtOnce) {
    LiveSampleBufferSink sink;
    sink.enqueue(sampleOf(1));
    sink.enqueue(sampleOf(2));
    auto renderer = std::make_shared<FakeSampleBufferRenderer>();
    sink.attach(renderer);
    ASSERT_EQ(renderer->enqueued.size(), 1);
    EXPECT_EQ(renderer->enqueued[0].presentationTimeUs, 2);
    EXPECT_TRUE(renderer->enqueued[0].displayImmediately);
}

TEST(LiveSampleBufferSink, AttachingNothingDetachesAndTheSinkKeepsNoLayerAlive) {
    LiveSampleBufferSink sink;
    auto renderer = std::make_shared<FakeSampleBufferRenderer>();
    sink.attach(renderer);
    sink.attach(nullptr);
    sink.enqueue(sampleOf(1));
    EXPECT_TRUE(renderer->enqueued.isEmpty());

    std::weak_ptr<FakeSampleBufferRenderer> weak;
    {
        auto other = std::make_shared<FakeSampleBufferRenderer>();
        weak = other;
        sink.attach(other);
    }
    // Expires only if the sink holds no owning reference, since the block's own pointer is gone by
    // now.
    EXPECT_TRUE(weak.expired());
    sink.enqueue(sampleOf(2));  // the layer is gone: only kept
    EXPECT_EQ(sink.latestSample()->presentationTimeUs, 2);
}

TEST(LiveSampleBufferSink, BusyRendererDropsAndFailedRendererIsFlushedFirst) {
    LiveSampleBufferSink sink;
    auto renderer = std::make_shared<FakeSampleBufferRenderer>();
    sink.attach(renderer);
    // A renderer that is not ready misses the sample for good: once it is ready again it gets
    // sample 2 alone. Sample 1 is still kept as the latest in the meantime.
    renderer->ready = false;
    sink.enqueue(sampleOf(1));
    EXPECT_TRUE(renderer->enqueued.isEmpty());
    EXPECT_EQ(sink.latestSample()->presentationTimeUs, 1);

    renderer->ready = true;
    renderer->currentStatus = SampleBufferRenderer::Status::failed;
    sink.enqueue(sampleOf(2));
    // A failed renderer gets a plain flush, not one that removes the picture, and then still
    // receives the sample that triggered it.
    EXPECT_EQ(renderer->plainFlushes, 1);
    ASSERT_EQ(renderer->enqueued.size(), 1);
    EXPECT_EQ(renderer->enqueued[0].presentationTimeUs, 2);
}

TEST(LiveSampleBufferSink, FlushDropsTheKeptSampleAndClearsTheLayer) {
    LiveSampleBufferSink sink;
    auto renderer = std::make_shared<FakeSampleBufferRenderer>();
    sink.attach(renderer);
    sink.enqueue(sampleOf(1));
    sink.flush();
    EXPECT_FALSE(sink.latestSample().has_value());
    EXPECT_EQ(renderer->removingFlushes, 1);
    // A second renderer shows that nothing is left to replay after the flush.
    auto later = std::make_shared<FakeSampleBufferRenderer>();
    sink.attach(later);
    EXPECT_TRUE(later->enqueued.isEmpty());
}

}  // namespace
}  // namespace glimmet
