#include "media/FramePool.h"

#include "media/MediaFailure.h"

extern "C" {
#include <libavutil/imgutils.h>
}

namespace glimmet::media {

namespace {

// As av_frame_get_buffer lays out frames: rows aligned for the widest vector code, planes tall enough
// for code that works in blocks of rows, and room past the end for code that reads a little beyond.
constexpr int kAlign = 64;
constexpr int kRowBlock = 32;
constexpr size_t kPadding = 16 + kAlign - 1;

}  // namespace

FramePool::FramePool(QSize size, AVPixelFormat format) : m_size(size), m_format(format) {
    if (size.isEmpty()) return;
    if (av_image_fill_linesizes(m_linesizes, format, FFALIGN(size.width(), kAlign)) < 0) return;
    ptrdiff_t linesizes[4];
    for (int i = 0; i < 4; ++i) {
        m_linesizes[i] = FFALIGN(m_linesizes[i], kAlign);
        linesizes[i] = m_linesizes[i];
    }
    size_t planes[4] = {};
    if (av_image_fill_plane_sizes(planes, format, FFALIGN(size.height(), kRowBlock), linesizes) < 0) return;
    for (int i = 0; i < 4; ++i) {
        m_offsets[i] = m_bytes;
        m_bytes += planes[i];
    }
    m_pool.reset(av_buffer_pool_init(m_bytes + kPadding, nullptr));
}

FramePool::~FramePool() = default;

Result<FramePtr> FramePool::frame() {
    const QString what = QStringLiteral("Couldn’t make a frame");
    if (!m_pool) return mediaFailure(AVERROR(EINVAL), what);
    FramePtr frame(av_frame_alloc());
    if (!frame) return mediaFailure(AVERROR(ENOMEM), what);
    frame->buf[0] = av_buffer_pool_get(m_pool.get());
    if (!frame->buf[0]) return mediaFailure(AVERROR(ENOMEM), what);
    frame->width = m_size.width();
    frame->height = m_size.height();
    frame->format = m_format;
    for (int i = 0; i < 4 && m_linesizes[i]; ++i) {
        frame->data[i] = frame->buf[0]->data + m_offsets[i];
        frame->linesize[i] = m_linesizes[i];
    }
    frame->extended_data = frame->data;
    return frame;
}

}  // namespace glimmet::media
