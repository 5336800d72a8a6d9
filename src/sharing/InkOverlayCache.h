#pragma once

#include "store/ClipTimeline.h"

#include <QImage>
#include <QList>
#include <QRect>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

struct AVFrame;

namespace glimmet {

// How a movie's pictures store colour: the matrix and the range of its Y'CbCr.
struct PictureColour {
    bool bt709 = false;
    bool fullRange = false;

    static PictureColour of(const AVFrame* frame);
    bool operator==(const PictureColour&) const = default;
};

// The ink at one moment, ready to lay over 4:2:0 pictures: the premultiplied mark bitmap turned once
// into Y'CbCr weights over the tiles of the picture that hold ink, so each frame blends only there.
class YuvInkOverlay {
public:
    // None when the picture has no ink at all. Every pixel is looked at.
    static std::shared_ptr<const YuvInkOverlay> of(const QImage& premultiplied, PictureColour colour);
    // The same for a bitmap known to be clear outside `regions`: only their tiles are looked at, and those
    // with ink blended, so the cost follows the marks' area, not the picture's.
    static std::shared_ptr<const YuvInkOverlay> of(const QImage& premultiplied, PictureColour colour,
                                                   const std::vector<QRect>& regions);

    // The smallest even-aligned rectangle around every inked pixel, within the picture.
    const QRect& area() const { return m_area; }
    // How many picture pixels each frame blends.
    qsizetype pixels() const { return qsizetype(m_keepLuma.size()); }
    // Blends into a writable AV_PIX_FMT_YUV420P frame of the overlay's picture size.
    void blendInto(AVFrame* frame) const;

private:
    // Luma rows y and y + 1 (one at an odd bottom edge) and their chroma row, from x for `width` pixels.
    struct Span {
        int y, x, width, rows;
        size_t luma, chroma;
    };

    QRect m_area;
    QSize m_size;
    std::vector<Span> m_spans;
    // Per luma pixel, then per 2×2 block: what is kept of the picture (255 − alpha) and what is added
    // (the premultiplied ink value, scaled by 255), span after span.
    std::vector<std::uint8_t> m_keepLuma;
    std::vector<std::uint16_t> m_addLuma;
    std::vector<std::uint8_t> m_keepChroma;
    std::vector<std::uint16_t> m_addCb;
    std::vector<std::uint16_t> m_addCr;
};

// The overlay of one export's marks by time, shared by the threads that render its frames. A new
// overlay is drawn only when a mark gains or loses a point, or the picture's size or colour changes.
class InkOverlayCache {
public:
    explicit InkOverlayCache(QList<ClipTimeline::Mark> marks) : m_marks(std::move(marks)) {}

    // The points `MarkedMedia::draw` shows of each mark at t, in order.
    static std::vector<qsizetype> key(const QList<ClipTimeline::Mark>& marks, double t);

    // The ink visible at t over a picture of the size; none when no ink shows (without taking the lock).
    std::shared_ptr<const YuvInkOverlay> overlay(double t, int width, int height, PictureColour colour = {});

private:
    const QList<ClipTimeline::Mark> m_marks;
    mutable std::mutex m_lock;
    std::vector<qsizetype> m_cachedKey;
    QSize m_cachedSize;
    PictureColour m_cachedColour;
    QImage m_bitmap;
    // Where the last drawing may have left ink, cleared before the next.
    std::vector<QRect> m_drawn;
    std::shared_ptr<const YuvInkOverlay> m_cachedOverlay;
};

}  // namespace glimmet
