#pragma once

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <QSize>

#include <cstdint>
#include <memory>

namespace glimmet::media {

// One decoded picture with its presentation time. Copies share the pixels (FFmpeg reference counting),
// so a frame can be kept as "the latest", shown and encoded without copying; nobody writes into a
// frame once it is made.
class VideoFrame {
public:
    VideoFrame() = default;
    // Takes a reference to the frame's buffers; the caller keeps its own frame.
    static VideoFrame referencing(const AVFrame* frame, std::int64_t timeMicroseconds);

    bool isNull() const { return !m_frame; }
    int width() const { return m_frame ? m_frame->width : 0; }
    int height() const { return m_frame ? m_frame->height : 0; }
    QSize size() const { return {width(), height()}; }
    AVPixelFormat format() const { return m_frame ? AVPixelFormat(m_frame->format) : AV_PIX_FMT_NONE; }
    std::int64_t timeMicroseconds() const { return m_time; }
    const AVFrame* raw() const { return m_frame.get(); }

    // The top-left part of the picture, sharing its pixels. Only for sizes within the frame; for
    // subsampled formats keep the offset at the origin, which this always does.
    VideoFrame cropped(int width, int height) const;
    // The same pixels shown at another time.
    VideoFrame retimed(std::int64_t timeMicroseconds) const {
        VideoFrame frame = *this;
        frame.m_time = timeMicroseconds;
        return frame;
    }

private:
    std::shared_ptr<AVFrame> m_frame;
    std::int64_t m_time = 0;
};

}  // namespace glimmet::media
