#pragma once

#include "media/FfmpegPointers.h"
#include "media/FramePool.h"
#include "media/VideoFrame.h"
#include "platform/Result.h"

#include <QImage>
#include <QRect>

#include <vector>

namespace glimmet::media {

// Scales and converts pictures. Keeps its scaler between calls with the same geometry; one per thread.
class FrameConverter {
public:
    // `threads` share each scaling into a pool's frame (0: as many as the machine has); the other
    // conversions take one.
    explicit FrameConverter(int threads = 1) : m_threads(threads) {}

    // The frame at the given size and pixel format, as a new frame; the frame itself when it
    // already matches.
    Result<VideoFrame> convert(const VideoFrame& frame, QSize size, AVPixelFormat format);
    // The frame at the pool's size and pixel format in a frame of the pool that only the caller holds,
    // to draw into: scaled when the geometry differs, else copied. Keeps the frame's properties.
    Result<FramePtr> pooledCopy(const VideoFrame& frame, FramePool& pool);
    // The whole frame as a picture of its own pixel size, in QImage::Format_RGB888 or Format_RGB32.
    Result<QImage> toImage(const VideoFrame& frame, QImage::Format format = QImage::Format_RGB888);
    // The part `region` of the frame (which must lie inside it) scaled to `size`, as a
    // QImage::Format_RGB32 picture; only that part is read. Shrinking averages the pixels each one
    // covers, which for pictures shown smaller looks the same as bicubic or bilinear at less work.
    Result<QImage> toImage(const VideoFrame& frame, const QRect& region, QSize size);
    // A QImage::Format_RGB32 picture whose rows and end leave the scaler room to write a little past
    // a row, so pictures can be converted straight into it.
    static QImage paddedImage(QSize size);
    // The whole frame into `image`, made by paddedImage() and shared with nobody, scaled to the image's
    // size; no memory is allocated, so a player can convert every picture into a few reused images.
    Result<void> convertInto(const VideoFrame& frame, QImage& image);
    // A picture as a frame of its own size in AV_PIX_FMT_BGR0, QImage::Format_RGB32's memory order;
    // other formats are converted first (an alpha channel shows over black).
    static Result<VideoFrame> fromImage(const QImage& image);

private:
    SwsContext* scaler(const VideoFrame& frame, QSize size, AVPixelFormat format, int flags = SWS_BICUBIC);

    // A scaler for pooledCopy() that shares its work among the threads.
    SwsContext* threadedScaler(const VideoFrame& frame, QSize size, AVPixelFormat format);

    struct Geometry {
        int width = 0, height = 0, format = -1, outWidth = 0, outHeight = 0, outFormat = -1, flags = 0;
        bool operator==(const Geometry&) const = default;
    };
    struct Scaler {
        Geometry geometry;
        SwsPtr context;
    };

    int m_threads = 1;
    // The last few geometries' scalers, the latest first: parts cut from frames come a pixel larger or
    // smaller as they fall across pixels, and building a scaler costs about as much as using it.
    std::vector<Scaler> m_scalers;
    SwsPtr m_threaded;
    Geometry m_threadedGeometry;
};

}  // namespace glimmet::media
