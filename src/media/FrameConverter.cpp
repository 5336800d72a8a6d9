/*
 * Converts pictures between FFmpeg frames and QImages, changing size and pixel format through
 * swscale. Conversions on one thread get their context from scaler(), which keeps a short list of
 * them; pooledCopy() with another thread count uses the single context of threadedScaler(). Both
 * lend out a pointer the converter still owns and may free at a later lookup, so the methods use
 * it at once and don't store it. That state is changed without a lock.
 */
#include "media/FrameConverter.h"

#include "media/MediaFailure.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstring>
#include <new>

namespace glimmet::media {

// Looks for a context of exactly this geometry, scaling flags included, and builds one when none
// matches. The list holds four at most: a fifth geometry drops the one unused for longest. Returns
// null when swscale can't make the context.
SwsContext* FrameConverter::scaler(const VideoFrame& frame, QSize size, AVPixelFormat format, int flags) {
    constexpr size_t kKept = 4;
    const Geometry geometry{frame.width(), frame.height(), frame.format(), size.width(), size.height(), format, flags};
    const auto kept = std::find_if(m_scalers.begin(), m_scalers.end(),
                                   [&geometry](const Scaler& scaler) { return scaler.geometry == geometry; });
    if (kept != m_scalers.end()) {
        // Brings the match to the front and moves those before it back by one: A B C D becomes C A
        // B D when C is asked for. This keeps the list ordered by last use, which the removal from
        // the end relies on.
        std::rotate(m_scalers.begin(), kept, kept + 1);
        return m_scalers.front().context.get();
    }
    SwsPtr made(sws_getCachedContext(nullptr, frame.width(), frame.height(), frame.format(), size.width(),
                                     size.height(), format, flags, nullptr, nullptr, nullptr));
    // Checked before anything is dropped, so a geometry swscale refuses costs none of the kept
    // scalers.
    if (!made) return nullptr;
    if (m_scalers.size() == kKept) m_scalers.pop_back();
    m_scalers.insert(m_scalers.begin(), Scaler{geometry, std::move(made)});
    return m_scalers.front().context.get();
}

Result<VideoFrame> FrameConverter::convert(const VideoFrame& frame, QSize size, AVPixelFormat format) {
    if (frame.isNull() || size.isEmpty())
        return mediaFailure(AVERROR(EINVAL), QStringLiteral("Couldn’t convert a frame"));
    if (frame.size() == size && frame.format() == format) return frame;
    SwsContext* context = scaler(frame, size, format);
    if (!context) return mediaFailure(AVERROR(EINVAL), QStringLiteral("Couldn’t convert a frame"));

    FramePtr out(av_frame_alloc());
    if (!out) return mediaFailure(AVERROR(ENOMEM), QStringLiteral("Couldn’t convert a frame"));
    // av_frame_get_buffer() works out the planes from these three fields, so they must be set
    // before it. Its alignment of 0 lets FFmpeg choose one for the processor.
    out->width = size.width();
    out->height = size.height();
    out->format = format;
    if (int r = av_frame_get_buffer(out.get(), 0); r < 0)
        return mediaFailure(r, QStringLiteral("Couldn’t convert a frame"));
    // Carries over properties such as timestamps and colour description; the size and format set
    // above are not among them and stay.
    av_frame_copy_props(out.get(), frame.raw());
    const AVFrame* in = frame.raw();
    if (int r = sws_scale(context, in->data, in->linesize, 0, in->height, out->data, out->linesize); r < 0) {
        return mediaFailure(r, QStringLiteral("Couldn’t convert a frame"));
    }
    return VideoFrame::referencing(out.get(), frame.timeMicroseconds());
}

// Keeps one context and rebuilds it when the geometry changes, so a caller that alternates between
// two pool sizes pays for a new one at each call.
SwsContext* FrameConverter::threadedScaler(const VideoFrame& frame, QSize size, AVPixelFormat format) {
    const Geometry geometry{frame.width(), frame.height(), frame.format(), size.width(),
                            size.height(), format,         SWS_BICUBIC};
    if (m_threaded && geometry == m_threadedGeometry) return m_threaded.get();
    m_threaded.reset(sws_alloc_context());
    // Forgotten until the new context is ready. A failure below leaves no context and a blank
    // geometry, so the next call builds afresh instead of reusing a half-made one.
    m_threadedGeometry = {};
    SwsContext* context = m_threaded.get();
    if (!context) return nullptr;
    // The same scaling as sws_getCachedContext's with SWS_BICUBIC, cut into slices of rows.
    const std::pair<const char*, std::int64_t> options[] = {
        {"srcw", frame.width()}, {"srch", frame.height()}, {"src_format", frame.format()}, {"dstw", size.width()},
        {"dsth", size.height()}, {"dst_format", format},   {"sws_flags", SWS_BICUBIC},     {"threads", m_threads},
    };
    for (const auto& [name, value] : options) {
        if (av_opt_set_int(context, name, value, 0) < 0) {
            m_threaded.reset();
            return nullptr;
        }
    }
    // The options, the thread count among them, shape the context as it is initialised, so they
    // are all set before this call.
    if (sws_init_context(context, nullptr, nullptr) < 0) {
        m_threaded.reset();
        return nullptr;
    }
    m_threadedGeometry = geometry;
    return context;
}

// Takes a frame from the pool and fills it in one of three ways: a plain copy when size and format
// match, the kept scaler for one thread, or the threaded scaler for any other count, including 0.
Result<FramePtr> FrameConverter::pooledCopy(const VideoFrame& frame, FramePool& pool) {
    const QString what = QStringLiteral("Couldn’t convert a frame");
    if (frame.isNull()) return mediaFailure(AVERROR(EINVAL), what);
    auto out = pool.frame();
    if (!out) return out;
    AVFrame* to = out.value().get();
    if (frame.size() == pool.size() && frame.format() == pool.format()) {
        if (int r = av_frame_copy(to, frame.raw()); r < 0) return mediaFailure(r, what);
    } else if (m_threads == 1) {
        SwsContext* context = scaler(frame, pool.size(), pool.format());
        if (!context) return mediaFailure(AVERROR(EINVAL), what);
        const AVFrame* in = frame.raw();
        if (int r = sws_scale(context, in->data, in->linesize, 0, in->height, to->data, to->linesize); r < 0)
            return mediaFailure(r, what);
    } else {
        SwsContext* context = threadedScaler(frame, pool.size(), pool.format());
        if (!context) return mediaFailure(AVERROR(EINVAL), what);
        // This call shares the slices among the context's threads. The pool's frame already has a
        // buffer, so the result goes there and none is allocated.
        if (int r = sws_scale_frame(context, to, frame.raw()); r < 0) return mediaFailure(r, what);
    }
    if (int r = av_frame_copy_props(to, frame.raw()); r < 0) return mediaFailure(r, what);
    return out;
}

Result<QImage> FrameConverter::toImage(const VideoFrame& frame, QImage::Format format) {
    // QImage's RGB32 is 0xffRRGGBB in memory order B, G, R, A on this little-endian machine.
    const bool rgb32 = format == QImage::Format_RGB32;
    if (!rgb32 && format != QImage::Format_RGB888)
        return mediaFailure(AVERROR(EINVAL), QStringLiteral("Couldn’t convert a frame"));
    // The scaler may write a little past the end of a row, so it fills a padded frame first.
    auto converted = convert(frame, frame.size(), rgb32 ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_RGB24);
    if (!converted) return converted.failure();
    QImage image(frame.width(), frame.height(), format);
    if (image.isNull()) return mediaFailure(AVERROR(ENOMEM), QStringLiteral("Couldn’t convert a frame"));
    const AVFrame* in = converted->raw();
    const size_t rowBytes = size_t(image.width()) * (rgb32 ? 4 : 3);
    for (int y = 0; y < image.height(); ++y) {
        // Copied row by row because the strides can differ: 101 pixels of RGB888 are 303 bytes,
        // which QImage pads to 304, while the frame's rows may be padded further.
        std::memcpy(image.scanLine(y), in->data[0] + qsizetype(y) * in->linesize[0], rowBytes);
    }
    return image;
}

// Crops without copying pixels: the clone refers to the frame's own buffers, cropping moves the
// clone's data pointers and shrinks its size, and the scaler reads from there. The frame itself is
// left as it was.
Result<QImage> FrameConverter::toImage(const VideoFrame& frame, const QRect& region, QSize size) {
    const QString what = QStringLiteral("Couldn’t convert a frame");
    if (frame.isNull() || size.isEmpty() || region.isEmpty() || !QRect(QPoint(), frame.size()).contains(region))
        return mediaFailure(AVERROR(EINVAL), what);
    FramePtr part(av_frame_clone(frame.raw()));
    if (!part) return mediaFailure(AVERROR(ENOMEM), what);
    part->crop_left = size_t(region.left());
    part->crop_top = size_t(region.top());
    // Cropping counts from each edge: a region at x 100 and 300 wide in a 1920 wide frame crops
    // 100 on the left and 1520 on the right. QRect::right() is x + width - 1 and would be off by
    // one here.
    part->crop_right = size_t(frame.width() - region.x() - region.width());
    part->crop_bottom = size_t(frame.height() - region.y() - region.height());
    // Subsampled colour planes start at the nearest sample before an odd offset.
    if (int r = av_frame_apply_cropping(part.get(), AV_FRAME_CROP_UNALIGNED); r < 0) return mediaFailure(r, what);
    // Gives scaler() the cropped size to look up; the pixels are read through `part`.
    const VideoFrame cut = VideoFrame::referencing(part.get(), frame.timeMicroseconds());
    QImage image = paddedImage(size);
    if (image.isNull()) return mediaFailure(AVERROR(ENOMEM), what);
    SwsContext* context = scaler(cut, size, AV_PIX_FMT_BGR0, SWS_AREA);
    if (!context) return mediaFailure(AVERROR(EINVAL), what);
    uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    const int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    if (int r = sws_scale(context, part->data, part->linesize, 0, part->height, planes, strides); r < 0)
        return mediaFailure(r, what);
    return image;
}

// Needs no scaler, since both 32-bit formats let through below already have BGR0's byte order.
Result<VideoFrame> FrameConverter::fromImage(const QImage& image) {
    if (image.isNull()) return mediaFailure(AVERROR(EINVAL), QStringLiteral("Couldn’t convert a picture"));
    // Premultiplied colour is the colour over black, which is what a movie without alpha shows.
    const QImage rgb = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied
                           ? image
                           : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (rgb.isNull()) return mediaFailure(AVERROR(ENOMEM), QStringLiteral("Couldn’t convert a picture"));
    FramePtr frame(av_frame_alloc());
    if (!frame) return mediaFailure(AVERROR(ENOMEM), QStringLiteral("Couldn’t convert a picture"));
    frame->width = rgb.width();
    frame->height = rgb.height();
    frame->format = AV_PIX_FMT_BGR0;
    if (int r = av_frame_get_buffer(frame.get(), 0); r < 0)
        return mediaFailure(r, QStringLiteral("Couldn’t convert a picture"));
    const size_t rowBytes = size_t(rgb.width()) * 4;
    for (int y = 0; y < rgb.height(); ++y) {
        // The strides can differ, so each row is copied alone. The fourth byte comes along, and
        // BGR0 ignores it.
        std::memcpy(frame->data[0] + qsizetype(y) * frame->linesize[0], rgb.constScanLine(y), rowBytes);
    }
    VideoFrame result = VideoFrame::referencing(frame.get(), 0);
    if (result.isNull()) return mediaFailure(AVERROR(ENOMEM), QStringLiteral("Couldn’t convert a picture"));
    return result;
}

// Rounds rows up to 64 bytes and adds 64 more after the last. A 101 pixel row of 404 bytes takes
// 448, so 10 rows need 4480 + 64 = 4544 bytes. Returns a null image for an empty size or when
// memory runs out.
QImage FrameConverter::paddedImage(QSize size) {
    constexpr qsizetype kAlign = 64;
    if (size.isEmpty()) return {};
    const qsizetype rowBytes = (qsizetype(size.width()) * 4 + kAlign - 1) / kAlign * kAlign;
    auto* pixels = new (std::nothrow) uchar[size_t(rowBytes * size.height() + kAlign)];
    if (!pixels) return {};
    // The image takes over the buffer: Qt calls the cleanup function with `pixels` once the last
    // QImage sharing it is gone.
    return QImage(
        pixels, size.width(), size.height(), rowBytes, QImage::Format_RGB32,
        [](void* p) { delete[] static_cast<uchar*>(p); }, pixels);
}

Result<void> FrameConverter::convertInto(const VideoFrame& frame, QImage& image) {
    if (frame.isNull() || image.isNull() || image.format() != QImage::Format_RGB32)
        return mediaFailure(AVERROR(EINVAL), QStringLiteral("Couldn’t convert a frame"));
    // BGR0 is QImage's RGB32 (0xffRRGGBB) in memory on this little-endian machine. Shrinking averages
    // bilinearly.
    const bool shrinks = image.width() < frame.width() || image.height() < frame.height();
    // Scaled to an odd width, packed RGB makes the scaler work out colour for every pixel instead of every
    // other one, three times the work: scaled to the even width one less, the last column repeated.
    const int width = image.width();
    // A 1920 wide frame into a 101 wide image is scaled to 100. A width of 1 has no neighbour to
    // repeat, and a width equal to the frame's is kept as it is.
    const bool evened = width % 2 == 1 && width > 1 && width != frame.width();
    const QSize scaled(evened ? width - 1 : width, image.height());
    SwsContext* context = scaler(frame, scaled, AV_PIX_FMT_BGR0, shrinks ? SWS_BILINEAR : SWS_BICUBIC);
    if (!context) return mediaFailure(AVERROR(EINVAL), QStringLiteral("Couldn’t convert a frame"));
    // bits() makes a deep copy when the image shares its pixels, which allocates memory and loses
    // paddedImage()'s spare room, hence the rule that nobody shares it. The stride is read
    // afterwards, as such a copy may have another one.
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    uint8_t* planes[4] = {bits, nullptr, nullptr, nullptr};
    const int strides[4] = {int(stride), 0, 0, 0};
    const AVFrame* in = frame.raw();
    if (int r = sws_scale(context, in->data, in->linesize, 0, in->height, planes, strides); r < 0)
        return mediaFailure(r, QStringLiteral("Couldn’t convert a frame"));
    if (evened) {
        for (int y = 0; y < image.height(); ++y) {
            uchar* row = bits + y * stride;
            // For a width of 101 this copies the four bytes at 396, column 99, to 400, column 100,
            // which the scaler was not asked to fill.
            std::memcpy(row + (width - 1) * 4, row + (width - 2) * 4, 4);
        }
    }
    return {};
}

}  // namespace glimmet::media
