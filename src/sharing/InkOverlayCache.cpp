#include "sharing/InkOverlayCache.h"

#include "sharing/MarkedMedia.h"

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
    double y[3], cb[3], cr[3];
    double yOffset;
};

Matrix matrixOf(PictureColour colour) {
    const double kr = colour.bt709 ? 0.2126 : 0.299, kb = colour.bt709 ? 0.0722 : 0.114, kg = 1 - kr - kb;
    const double ys = colour.fullRange ? 255 : 219, cs = colour.fullRange ? 255 : 224;
    Matrix m{};
    m.y[0] = kr * ys, m.y[1] = kg * ys, m.y[2] = kb * ys;
    const double pb = 0.5 / (1 - kb), pr = 0.5 / (1 - kr);
    m.cb[0] = -kr * pb * cs, m.cb[1] = -kg * pb * cs, m.cb[2] = (1 - kb) * pb * cs;
    m.cr[0] = (1 - kr) * pr * cs, m.cr[1] = -kg * pr * cs, m.cr[2] = -kb * pr * cs;
    m.yOffset = colour.fullRange ? 0 : 16;
    return m;
}

// The smallest even-aligned rectangle around every pixel with any alpha.
QRect inkedArea(const QImage& image) {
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
    left &= ~1, top &= ~1;
    right = std::min(image.width() - 1, right | 1), bottom = std::min(image.height() - 1, bottom | 1);
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

PictureColour PictureColour::of(const AVFrame* frame) {
    return {frame->colorspace == AVCOL_SPC_BT709, frame->color_range == AVCOL_RANGE_JPEG};
}

std::shared_ptr<const YuvInkOverlay> YuvInkOverlay::of(const QImage& premultiplied, PictureColour colour) {
    const QRect area = inkedArea(premultiplied);
    if (area.isEmpty()) return nullptr;
    auto overlay = std::make_shared<YuvInkOverlay>();
    overlay->m_area = area;
    overlay->m_size = premultiplied.size();
    const Matrix m = matrixOf(colour);
    const int w = area.width(), h = area.height();
    overlay->m_keepLuma.resize(size_t(w) * h);
    overlay->m_addLuma.resize(size_t(w) * h);
    const int cw = (w + 1) / 2, ch = (h + 1) / 2;
    overlay->m_keepChroma.assign(size_t(cw) * ch, 0);
    overlay->m_addCb.assign(size_t(cw) * ch, 0);
    overlay->m_addCr.assign(size_t(cw) * ch, 0);
    std::vector<double> alpha(size_t(cw) * ch), cb(size_t(cw) * ch), cr(size_t(cw) * ch);
    std::vector<int> counts(size_t(cw) * ch);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(premultiplied.constScanLine(area.top() + y)) + area.left();
        for (int x = 0; x < w; ++x) {
            const QRgb p = row[x];
            const double a = qAlpha(p), r = qRed(p), g = qGreen(p), b = qBlue(p);
            const size_t i = size_t(y) * w + x;
            overlay->m_keepLuma[i] = std::uint8_t(255 - qAlpha(p));
            overlay->m_addLuma[i] = std::uint16_t(std::lround(m.yOffset * a + m.y[0] * r + m.y[1] * g + m.y[2] * b));
            const size_t c = size_t(y / 2) * cw + x / 2;
            alpha[c] += a;
            cb[c] += 128 * a + m.cb[0] * r + m.cb[1] * g + m.cb[2] * b;
            cr[c] += 128 * a + m.cr[0] * r + m.cr[1] * g + m.cr[2] * b;
            ++counts[c];
        }
    }
    for (size_t c = 0; c < alpha.size(); ++c) {
        const double n = std::max(1, counts[c]);
        overlay->m_keepChroma[c] = std::uint8_t(255 - std::lround(alpha[c] / n));
        overlay->m_addCb[c] = std::uint16_t(std::clamp<long>(std::lround(cb[c] / n), 0, 65535));
        overlay->m_addCr[c] = std::uint16_t(std::clamp<long>(std::lround(cr[c] / n), 0, 65535));
    }
    return overlay;
}

void YuvInkOverlay::blendInto(AVFrame* frame) const {
    if (frame->width != m_size.width() || frame->height != m_size.height() || frame->format != AV_PIX_FMT_YUV420P)
        return;
    const int w = m_area.width(), h = m_area.height();
    // out = (picture · keep + add) / 255, rounded: premultiplied "over" in the picture's own values.
    const auto blend = [](std::uint8_t value, std::uint8_t keep, std::uint16_t add) {
        return std::uint8_t((unsigned(value) * keep + add + 127) / 255);
    };
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = frame->data[0] + qsizetype(m_area.top() + y) * frame->linesize[0] + m_area.left();
        const std::uint8_t* keep = m_keepLuma.data() + size_t(y) * w;
        const std::uint16_t* add = m_addLuma.data() + size_t(y) * w;
        for (int x = 0; x < w; ++x) row[x] = blend(row[x], keep[x], add[x]);
    }
    const int cw = (w + 1) / 2, ch = (h + 1) / 2;
    for (int y = 0; y < ch; ++y) {
        const qsizetype line = m_area.top() / 2 + y;
        std::uint8_t* u = frame->data[1] + line * frame->linesize[1] + m_area.left() / 2;
        std::uint8_t* v = frame->data[2] + line * frame->linesize[2] + m_area.left() / 2;
        const size_t at = size_t(y) * cw;
        for (int x = 0; x < cw; ++x) {
            u[x] = blend(u[x], m_keepChroma[at + x], m_addCb[at + x]);
            v[x] = blend(v[x], m_keepChroma[at + x], m_addCr[at + x]);
        }
    }
}

std::vector<qsizetype> InkOverlayCache::key(const QList<ClipTimeline::Mark>& marks, double t) {
    std::vector<qsizetype> key;
    key.reserve(size_t(marks.size()));
    for (const ClipTimeline::Mark& mark : marks) {
        qsizetype n = 0;
        if (!mark.end || *mark.end > t) {
            while (n < mark.samples.size() && mark.samples.at(n).time <= t) ++n;
            if (mark.samples.size() > 1 && n < 2) n = 0;
        }
        key.push_back(n);
    }
    return key;
}

std::shared_ptr<const YuvInkOverlay> InkOverlayCache::overlay(double t, int width, int height, PictureColour colour) {
    if (width <= 0 || height <= 0 || m_marks.isEmpty()) return nullptr;
    std::vector<qsizetype> wanted = key(m_marks, t);
    if (std::all_of(wanted.begin(), wanted.end(), [](qsizetype n) { return n == 0; })) return nullptr;

    // One lock over compare, draw and store: two threads never draw into the bitmap at once.
    const std::lock_guard<std::mutex> hold(m_lock);
    const QSize size(width, height);
    if (wanted == m_cachedKey && size == m_cachedSize && colour == m_cachedColour && m_cachedOverlay)
        return m_cachedOverlay;
    if (m_bitmap.size() != size) {
        m_bitmap = QImage(size, QImage::Format_ARGB32_Premultiplied);
        if (m_bitmap.isNull()) return nullptr;
    }
    m_bitmap.fill(Qt::transparent);
    {
        QPainter painter(&m_bitmap);
        if (!painter.isActive()) return nullptr;
        MarkedMedia::draw(m_marks, t, painter);
    }
    m_cachedOverlay = YuvInkOverlay::of(m_bitmap, colour);
    m_cachedKey = std::move(wanted);
    m_cachedSize = size;
    m_cachedColour = colour;
    return m_cachedOverlay;
}

}  // namespace glimmet
