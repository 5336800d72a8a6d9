#pragma once

#include "media/Composition.h"
#include "media/FrameReader.h"

#include <memory>
#include <vector>

namespace glimmet::media {

// The pictures of a composition by composed time. Used from one thread at a time.
class CompositionFrames {
public:
    // `threads` decoding threads, 0 for as many as the machine suggests, or FrameReader::kPlaybackThreads.
    static Result<std::unique_ptr<CompositionFrames>> open(const Composition& composition,
                                                           const CancelToken& cancel = {}, int threads = 0);

    // The picture shown at a composed time (the last one past the end), with that time as its own
    // (in microseconds). Fails with the corrupt-file or the cancellation error.
    Result<VideoFrame> frameAt(MediaTime time);
    // The composed times that will be asked for, so pictures none of them shows can be passed over
    // (FrameReader::expect).
    Result<void> expect(const std::vector<MediaTime>& times);
    MediaTime duration() const { return m_edits.duration(); }
    // Decoding threads from the next keyframe or seek on (FrameReader::setThreads).
    void setThreads(int threads) { m_reader->setThreads(threads); }

private:
    CompositionFrames() = default;

    EditList m_edits;
    std::unique_ptr<FrameReader> m_reader;
};

}  // namespace glimmet::media
