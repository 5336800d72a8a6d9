/*
 * Looks up a composition's pictures by translating every composed time through the edit list
 * before asking the movie's reader. The edit list and the reader are both set in open(), the one
 * way to get an object, so the other methods use them without checks. frameAt() and expect() share
 * the same mapping, which makes the times announced ahead match the ones asked for later.
 */
#include "media/CompositionFrames.h"

namespace glimmet::media {

// The reader is opened before the object exists, so a failed open returns the reader's own failure
// and no half-built object. The edit list is copied out of the composition, so later edits to that
// composition do not reach these frames.
Result<std::unique_ptr<CompositionFrames>> CompositionFrames::open(const Composition& composition,
                                                                   const CancelToken& cancel, int threads) {
    auto reader = FrameReader::open(composition.videoPath, cancel, threads);
    if (!reader) return reader.failure();
    std::unique_ptr<CompositionFrames> frames(new CompositionFrames);
    frames->m_edits = composition.video;
    frames->m_reader = std::move(reader.value());
    return frames;
}

Result<VideoFrame> CompositionFrames::frameAt(MediaTime time) {
    auto frame = m_reader->frameAt(m_edits.sourceTime(time));
    if (!frame) return frame;
    // The picture is stamped with the requested composed time, not its place in the movie: a still
    // asked for at two different times must come back with two different stamps. av_rescale turns
    // ticks into microseconds, rounding to the nearest and keeping the product from overflowing.
    return frame->retimed(av_rescale(time.ticks, 1000000, MediaTime::kTicksPerSecond));
}

Result<void> CompositionFrames::expect(const std::vector<MediaTime>& times) {
    std::vector<MediaTime> source;
    source.reserve(times.size());
    // The times keep the order they were given in. Inside a still segment several composed times
    // map to one source time, so the reader can receive duplicates.
    for (const MediaTime time : times) source.push_back(m_edits.sourceTime(time));
    return m_reader->expect(source);
}

}  // namespace glimmet::media
