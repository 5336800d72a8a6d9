/*
 * Turns marks drawn on a transparent bitmap into per-pixel weights and blends them into YUV 4:2:0
 * frames. The cache counts the points each mark shows at a time; if those counts, the size and the
 * colour match the last drawing, it hands back the same overlay, and otherwise it redraws its
 * bitmap under the lock and converts the tiles the marks reach. The colour arithmetic is done in
 * floating point during that conversion, so blending a frame takes integer steps alone. A finished
 * overlay is not changed again, so threads can go on blending one while the cache replaces it.
 */
#include "sharing/InkOverlayCache.h"

#include "sharing/MarkedMedia.h"
#include "store/MarkStyle.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace glimmet {

namespace {

// 255 · Y'CbCr of a colour over nothing = offset · alpha + coefficients · (premultiplied R, G, B), all in
// 0…255, per the colour's matrix and range.
struct Matrix {
    // One weight each for R, G and B. Chroma has no offset field because its 128 holds for both
    // ranges and is added where the weights are applied.
    double y[3], cb[3], cr[3];
    double yOffset;
};

// The luma weights add up to 219 or 255 and each chroma row adds up to zero, so grey ink
// contributes nothing to chroma but 128 · alpha. Opaque white in limited range gives 16 · 255 +
// 219 · 255 = 59925, which the blend divides back to 235.
Matrix matrixOf(PictureColour colour) {
    const double kr = colour.bt709 ? 0.2126 : 0.299, kb = colour.bt709 ? 0.0722 : 0.114, kg = 1 - kr - kb;
    const double ys = colour.fullRange ? 255 : 219, cs = colour.fullRange ? 255 : 224;
    Matrix m{};
    m.y[0] = kr * ys, m.y[1] = kg * ys, m.y[2] = kb * ys;
    // B − Y reaches ±(1 − kb) and R − Y reaches ±(1 − kr); these factors bring both to ±0.5 before
    // the range scale.
    const double pb = 0.5 / (1 - kb), pr = 0.5 / (1 - kr);
    m.cb[0] = -kr * pb * cs, m.cb[1] = -kg * pb * cs, m.cb[2] = (1 - kb) * pb * cs;
    m.cr[0] = (1 - kr) * pr * cs, m.cr[1] = -kg * pr * cs, m.cr[2] = -kb * pr * cs;
    m.yOffset = colour.fullRange ? 0 : 16;
    return m;
}

// The smallest even-aligned rectangle around every pixel with any alpha.
QRect inkedArea(const QImage& image) {
    // The bounds start inside out, so the first inked pixel sets all four, and right stays at -1
    // when there is none.
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int first = -1, last = -1;
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x])) {
                if (first < 0) first = x;
                last = x;
            }
        }
        if (first < 0) continue;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    if (right < 0) return {};
    // One chroma sample covers 2×2 pixels, so the edges move out to whole blocks: columns 5…8
    // become 4…9. In a picture of odd width the last column has no partner, and the limit keeps
    // right inside.
    left &= ~1, top &= ~1;
    right = std::min(image.width() - 1, right | 1), bottom = std::min(image.height() - 1, bottom | 1);
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

// A frame that names another matrix or none is treated as BT.601, and one not marked as full range
// as limited.
PictureColour PictureColour::of(const AVFrame* frame) {
    return {frame->colorspace == AVCOL_SPC_BT709, frame->color_range == AVCOL_RANGE_JPEG};
}

std::shared_ptr<const YuvInkOverlay> YuvInkOverlay::of(const QImage& premultiplied, PictureColour colour) {
    // This rectangle just picks the tiles to look at; the other overload still drops the empty
    // ones and works out the final area itself.
    const QRect area = inkedArea(premultiplied);
    if (area.isEmpty()) return nullptr;
    return of(premultiplied, colour, {area});
}

// Three passes: find the tiles that hold ink, join neighbours into spans of up to two rows, then
// fill the weights span by span. Ink outside the regions is lost unless it shares a tile with one
// of them.
std::shared_ptr<const YuvInkOverlay> YuvInkOverlay::of(const QImage& premultiplied, PictureColour colour,
                                                       const std::vector<QRect>& regions) {
    const int width = premultiplied.width(), height = premultiplied.height();
    // The picture in tiles on a grid from its corner: only tiles the regions touch are looked at, and
    // only those holding ink are kept, so a long thin stroke or taps spread over the picture cost their
    // own area, not the area around them. Even sides keep each 2×2 colour block within one tile.
    constexpr int kTile = 32;
    // Rounded up so that a partial tile at the edge counts: a width of 100 gives 4 columns, the
    // last one 4 pixels wide.
    const int columns = (width + kTile - 1) / kTile, bands = (height + kTile - 1) / kTile;
    std::vector<std::uint8_t> inked(size_t(columns) * size_t(bands));
    for (const QRect& region : regions) {
        // Clipping keeps the tile indexes inside the grid when a region hangs over the picture's
        // edge.
        const QRect r = region.intersected(premultiplied.rect());
        if (r.isEmpty()) continue;
        for (int band = r.top() / kTile; band <= r.bottom() / kTile; ++band)
            std::fill_n(inked.begin() + qsizetype(band) * columns + r.left() / kTile,
                        r.right() / kTile - r.left() / kTile + 1, std::uint8_t(1));
    }
    for (int band = 0; band < bands; ++band) {
        const int top = band * kTile, bottom = std::min(height, top + kTile);
        for (int column = 0; column < columns; ++column) {
            std::uint8_t& tile = inked[size_t(band) * columns + column];
            if (!tile) continue;
            const int left = column * kTile, right = std::min(width, left + kTile);
            // The alpha of the OR is zero exactly when no pixel so far has any, so one test per
            // row is enough to stop early.
            QRgb any = 0;
            for (int y = top; y < bottom && !qAlpha(any); ++y) {
                const auto* line = reinterpret_cast<const QRgb*>(premultiplied.constScanLine(y));
                for (int x = left; x < right; ++x) any |= line[x];
            }
            tile = qAlpha(any) != 0;
        }
    }
    auto overlay = std::make_shared<YuvInkOverlay>();
    overlay->m_size = premultiplied.size();
    // Each run of inked tiles in a band gives a span per pair of rows.
    std::vector<std::pair<int, int>> runs;
    for (int band = 0; band < bands; ++band) {
        runs.clear();
        for (int column = 0; column < columns;) {
            if (!inked[size_t(band) * columns + column]) {
                ++column;
                continue;
            }
            const int first = column;
            while (column < columns && inked[size_t(band) * columns + column]) ++column;
            // Neighbouring tiles become one run: tiles 2 and 3 give columns 64 up to but not
            // including 128, cut at the picture's edge.
            runs.emplace_back(first * kTile, std::min(width, column * kTile));
        }
        // The tile side is even, so y starts even and both rows of a span share one chroma row.
        for (int y = band * kTile; y < std::min(height, (band + 1) * kTile); y += 2)
            for (const auto& run : runs)
                overlay->m_spans.push_back({y, run.first, run.second - run.first, std::min(2, height - y), 0, 0});
    }

    const Matrix m = matrixOf(colour);
    int left = width, right = -1, top = height, bottom = -1;
    for (Span& span : overlay->m_spans) {
        // Offsets rather than pointers, because the arrays move as later spans make them grow.
        span.luma = overlay->m_keepLuma.size();
        span.chroma = overlay->m_keepChroma.size();
        const int cw = (span.width + 1) / 2;
        overlay->m_keepLuma.resize(span.luma + size_t(span.width) * span.rows);
        overlay->m_addLuma.resize(overlay->m_keepLuma.size());
        overlay->m_keepChroma.resize(span.chroma + cw);
        overlay->m_addCb.resize(overlay->m_keepChroma.size());
        overlay->m_addCr.resize(overlay->m_keepChroma.size());
        std::vector<double> alpha(cw), cb(cw), cr(cw);
        for (int row = 0; row < span.rows; ++row) {
            const int y = span.y + row;
            const auto* line = reinterpret_cast<const QRgb*>(premultiplied.constScanLine(y)) + span.x;
            for (int x = 0; x < span.width; ++x) {
                const QRgb p = line[x];
                const double a = qAlpha(p), r = qRed(p), g = qGreen(p), b = qBlue(p);
                if (qAlpha(p)) {
                    left = std::min(left, span.x + x), right = std::max(right, span.x + x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
                const size_t i = span.luma + size_t(row) * span.width + x;
                // The ink is premultiplied, so it is added as it stands and just the picture is
                // weighted, by 255 − alpha.
                overlay->m_keepLuma[i] = std::uint8_t(255 - qAlpha(p));
                overlay->m_addLuma[i] =
                    std::uint16_t(std::lround(m.yOffset * a + m.y[0] * r + m.y[1] * g + m.y[2] * b));
                alpha[x / 2] += a;
                cb[x / 2] += 128 * a + m.cb[0] * r + m.cb[1] * g + m.cb[2] * b;
                cr[x / 2] += 128 * a + m.cr[0] * r + m.cr[1] * g + m.cr[2] * b;
            }
        }
        // Chroma weights are block averages. A span 5 wide with two rows has blocks of 4, 4 and 2
        // pixels; dividing the last by 4 would leave the ink too weak along an odd edge.
        for (int c = 0; c < cw; ++c) {
            // The pixels of this block that lie inside the picture.
            const double n = std::max(1, span.rows * std::min(2, span.width - 2 * c));
            const size_t i = span.chroma + c;
            overlay->m_keepChroma[i] = std::uint8_t(255 - std::lround(alpha[c] / n));
            overlay->m_addCb[i] = std::uint16_t(std::clamp<long>(std::lround(cb[c] / n), 0, 65535));
            overlay->m_addCr[i] = std::uint16_t(std::clamp<long>(std::lround(cr[c] / n), 0, 65535));
        }
    }
    // The regions may have been touched by no ink at all, which gives no overlay rather than an
    // empty one.
    if (right < 0) return nullptr;
    left &= ~1, top &= ~1;
    right = std::min(width - 1, right | 1), bottom = std::min(height - 1, bottom | 1);
    overlay->m_area = QRect(QPoint(left, top), QPoint(right, bottom));
    return overlay;
}

// A frame of another size or format is left unchanged and the caller is not told: the spans index
// straight into the planes, so they fit no other layout.
void YuvInkOverlay::blendInto(AVFrame* frame) const {
    if (frame->width != m_size.width() || frame->height != m_size.height() || frame->format != AV_PIX_FMT_YUV420P)
        return;
    // out = (picture · keep + add) / 255, rounded: premultiplied "over" in the picture's own values.
    const auto blend = [](std::uint8_t value, std::uint8_t keep, std::uint16_t add) {
        // Adding 127 rounds to the nearest value. White ink of alpha 128 over luma 100 in limited
        // range has keep 127 and add 30080, so (12700 + 30080 + 127) / 255 = 168.
        return std::uint8_t((unsigned(value) * keep + add + 127) / 255);
    };
    for (const Span& span : m_spans) {
        for (int row = 0; row < span.rows; ++row) {
            std::uint8_t* line = frame->data[0] + qsizetype(span.y + row) * frame->linesize[0] + span.x;
            const std::uint8_t* keep = m_keepLuma.data() + span.luma + size_t(row) * span.width;
            const std::uint16_t* add = m_addLuma.data() + span.luma + size_t(row) * span.width;
            for (int x = 0; x < span.width; ++x) line[x] = blend(line[x], keep[x], add[x]);
        }
        // Spans start on even rows and columns, so halving lands exactly on their first chroma
        // sample.
        const qsizetype line = span.y / 2;
        std::uint8_t* u = frame->data[1] + line * frame->linesize[1] + span.x / 2;
        std::uint8_t* v = frame->data[2] + line * frame->linesize[2] + span.x / 2;
        const int cw = (span.width + 1) / 2;
        for (int x = 0; x < cw; ++x) {
            u[x] = blend(u[x], m_keepChroma[span.chroma + x], m_addCb[span.chroma + x]);
            v[x] = blend(v[x], m_keepChroma[span.chroma + x], m_addCr[span.chroma + x]);
        }
    }
}

// Counts rely on samples being in time order. With samples at 1.0, 1.1 and 1.3, t = 1.2 gives 2; a
// mark whose end is at or before t gives 0.
std::vector<qsizetype> InkOverlayCache::key(const QList<ClipTimeline::Mark>& marks, double t) {
    std::vector<qsizetype> key;
    key.reserve(size_t(marks.size()));
    for (const ClipTimeline::Mark& mark : marks) {
        qsizetype n = 0;
        if (!mark.end || *mark.end > t) {
            while (n < mark.samples.size() && mark.samples.at(n).time <= t) ++n;
            // One point of a longer stroke has no line to show yet, so it counts as nothing; a
            // mark with a single sample is a tap and keeps its 1.
            if (mark.samples.size() > 1 && n < 2) n = 0;
        }
        key.push_back(n);
    }
    return key;
}

std::shared_ptr<const YuvInkOverlay> InkOverlayCache::overlay(double t, int width, int height, PictureColour colour) {
    if (width <= 0 || height <= 0 || m_marks.isEmpty()) return nullptr;
    // The marks are const, so this needs no lock, and threads asking for moments without ink don't
    // wait for a drawing.
    std::vector<qsizetype> wanted = key(m_marks, t);
    if (std::all_of(wanted.begin(), wanted.end(), [](qsizetype n) { return n == 0; })) return nullptr;

    // One lock over compare, draw and store: two threads never draw into the bitmap at once.
    const std::lock_guard<std::mutex> hold(m_lock);
    const QSize size(width, height);
    // A drawing that gave no overlay is not a hit and is made again on the next call.
    if (wanted == m_cachedKey && size == m_cachedSize && colour == m_cachedColour && m_cachedOverlay)
        return m_cachedOverlay;
    // The old rectangles belong to the old bitmap and could lie outside the new one, so they are
    // dropped with it.
    if (m_bitmap.size() != size) {
        m_bitmap = QImage(size, QImage::Format_ARGB32_Premultiplied);
        if (m_bitmap.isNull()) return nullptr;
        m_bitmap.fill(Qt::transparent);
        m_drawn.clear();
    }
    // Only where the last drawing reached is cleared, and only where these marks reach is drawn and read.
    for (const QRect& r : m_drawn)
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::fill_n(reinterpret_cast<QRgb*>(m_bitmap.scanLine(y)) + r.left(), r.width(), QRgb(0));
    m_drawn.clear();
    const MarkStyle style(QRectF(0, 0, width, height));
    for (const ClipTimeline::Mark& mark : m_marks) {
        const QList<QPointF> points = mark.visiblePoints(t);
        if (points.isEmpty()) continue;
        // Antialiasing reaches a pixel past the geometry.
        const QRect r = style.reach(style.place(points)).toAlignedRect().adjusted(-2, -2, 2, 2) & m_bitmap.rect();
        // Recorded before painting, so a drawing that fails is still cleared next time. Ink beyond
        // these rectangles could be missing from the overlay and would stay in the bitmap.
        if (!r.isEmpty()) m_drawn.push_back(r);
    }
    {
        // The block ends the painter before the pixels are read.
        QPainter painter(&m_bitmap);
        if (!painter.isActive()) return nullptr;
        MarkedMedia::draw(m_marks, t, painter);
    }
    m_cachedOverlay = YuvInkOverlay::of(m_bitmap, colour, m_drawn);
    m_cachedKey = std::move(wanted);
    m_cachedSize = size;
    m_cachedColour = colour;
    return m_cachedOverlay;
}

}  // namespace glimmet
