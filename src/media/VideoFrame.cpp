/*
 * Makes handles that share one picture's pixels, each clone having an AVFrame of its own over the
 * same buffers. A null frame or a failed clone gives a null VideoFrame.
 */
#include "media/VideoFrame.h"

#include "media/FfmpegPointers.h"

namespace glimmet::media {

VideoFrame VideoFrame::referencing(const AVFrame* frame, std::int64_t timeMicroseconds) {
    VideoFrame result;
    if (!frame) return result;
    AVFrame* copy = av_frame_clone(frame);
    if (!copy) return result;
    result.m_frame = std::shared_ptr<AVFrame>(copy, FrameDeleter{});
    result.m_time = timeMicroseconds;
    return result;
}

VideoFrame VideoFrame::cropped(int width, int height) const {
    if (isNull() || (width == this->width() && height == this->height())) return *this;
    if (width <= 0 || height <= 0 || width > this->width() || height > this->height()) return {};
    VideoFrame result = referencing(m_frame.get(), m_time);
    if (result.isNull()) return result;
    // Shrinks the clone only; plain copies share one AVFrame and would all change size.
    result.m_frame->width = width;
    result.m_frame->height = height;
    return result;
}

}  // namespace glimmet::media
