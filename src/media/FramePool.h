#pragma once

#include "media/FfmpegPointers.h"
#include "platform/Result.h"

#include <QSize>

extern "C" {
#include <libavutil/buffer.h>
}

#include <memory>

namespace glimmet::media {

// Writable frames of one size and pixel format whose pixels come back for reuse once the last holder
// (the encoder among them) lets go. A fresh buffer for every picture of a large movie costs a page
// fault per page, each frame again. Frames may outlive the pool; the pool may be used from any thread.
class FramePool {
public:
    FramePool(QSize size, AVPixelFormat format);
    ~FramePool();
    FramePool(const FramePool&) = delete;
    FramePool& operator=(const FramePool&) = delete;

    QSize size() const { return m_size; }
    AVPixelFormat format() const { return m_format; }
    // A frame only the caller holds; its pixels are what its last holder left.
    Result<FramePtr> frame();

private:
    struct PoolDeleter {
        void operator()(AVBufferPool* pool) const { av_buffer_pool_uninit(&pool); }
    };

    QSize m_size;
    AVPixelFormat m_format;
    int m_linesizes[4] = {};
    size_t m_offsets[4] = {};
    size_t m_bytes = 0;
    std::unique_ptr<AVBufferPool, PoolDeleter> m_pool;
};

}  // namespace glimmet::media
