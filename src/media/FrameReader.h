#pragma once

#include "media/FfmpegPointers.h"
#include "media/MediaTime.h"
#include "media/VideoFrame.h"
#include "media/VideoTrack.h"
#include "platform/CancelToken.h"
#include "platform/Result.h"

#include <memory>
#include <optional>
#include <vector>

namespace glimmet::media {

class FrameTurn;
class MediaFile;

// Reads the pictures of a movie's first video stream by time, turned upright by its display matrix.
// Moving forward decodes on; moving back, or far enough ahead that a keyframe lies between, seeks
// to the keyframe before the time first. Used from one thread at a time.
class FrameReader {
public:
    // Decoding threads for open(): as few as keep up with playing the stream at its own rate.
    static constexpr int kPlaybackThreads = -1;
    // `threads` decoding threads, 0 for as many as the machine suggests, or kPlaybackThreads.
    static Result<std::unique_ptr<FrameReader>> open(const QString& path, const CancelToken& cancel = {},
                                                     int threads = 0);
    ~FrameReader();
    FrameReader(const FrameReader&) = delete;
    FrameReader& operator=(const FrameReader&) = delete;

    const VideoTrack& track() const { return m_track; }
    // The threads kPlaybackThreads stands for with pictures of `size` at `rate` a second (none known:
    // a screen's 60) on a machine of `cores` with `load` threads running on average: each of FFmpeg's
    // frame threads costs CPU of its own, so few while they have ample room for the pixels a second and
    // cores to run on, else as many as FFmpeg suggests (0).
    static int playbackThreads(QSize size, AVRational rate, int cores, double load);
    // Decodes with `threads` threads (0: as many as FFmpeg suggests) from the next keyframe or seek on,
    // the pictures the same.
    void setThreads(int threads) { m_wantedThreads = threads; }

    // The picture shown at a time on the stream's axis: the last frame at or before it; the first
    // frame for earlier times and the last frame for times past the end. The frame's own time is
    // left as decoded (microseconds on the stream's axis). Fails with the corrupt-file or the
    // cancellation error.
    Result<VideoFrame> frameAt(MediaTime time);
    // Says which times will be asked for (on the stream's axis, in any order): a picture none of them
    // shows is then not decoded when no other picture is predicted from it. Reads the times of all the
    // stream's packets once and rewinds. Fails with the corrupt-file or the cancellation error.
    Result<void> expect(const std::vector<MediaTime>& times);
    // How many pictures have been decoded since the reader was opened.
    std::int64_t decodedPictures() const { return m_decoded; }

private:
    struct Decoded {
        MediaTime time;
        VideoFrame frame;
    };

    FrameReader();
    Result<VideoFrame> readTo(MediaTime time);
    Result<void> seek(MediaTime time);
    Result<void> rewind();
    void restart();
    bool unwanted(const AVPacket& packet) const;
    // The next picture in stream order; none at the end of the stream.
    Result<std::optional<Decoded>> decodeNext();
    bool keyframeBetween(MediaTime after, MediaTime time) const;

    Result<void> openDecoder();
    Result<void> send(AVPacket* packet);

    std::unique_ptr<MediaFile> m_file;
    CodecContextPtr m_decoder;
    int m_threads = 0;
    int m_wantedThreads = 0;
    // A keyframe kept back while the decoder it is not for gives out its last pictures.
    PacketPtr m_held;
    bool m_holding = false;
    PacketPtr m_packet;
    FramePtr m_frame;
    std::unique_ptr<FrameTurn> m_turn;
    VideoTrack m_track;
    int m_stream = -1;
    bool m_draining = false;
    bool m_ended = false;
    std::int64_t m_decoded = 0;
    std::optional<Decoded> m_current;
    std::optional<Decoded> m_next;
    // The times of the pictures expect() was told of, sorted; pictures of other times are passed over
    // while m_passing holds.
    std::vector<MediaTime> m_wanted;
    bool m_passing = false;
    // A picture came out timed otherwise than its packet, so one passed over may have been wanted.
    bool m_mistimed = false;
};

}  // namespace glimmet::media
