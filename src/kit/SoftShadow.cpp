/*
 * Builds a shadow in two images: the shape is filled into an alpha-only mask, the mask is blurred
 * in place, then painted at the wanted opacity into a colour image. All of this works in device
 * pixels, and the ratio is attached to the result last.
 */
#include "kit/SoftShadow.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace glimmet {

void blurAlpha(QImage& image, int radius) {
    const int w = image.width(), h = image.height();
    if (w <= 0 || h <= 0) return;
    // A radius of 12 gives a box of 4, a window of 9 pixels. The floor of 1 means that even radius
    // 0 blurs slightly.
    const int box = std::max(1, radius / 3);
    std::vector<int> line(std::max(w, h));
    const auto pass = [&](bool horizontal) {
        const int count = horizontal ? h : w, length = horizontal ? w : h;
        for (int i = 0; i < count; ++i) {
            const auto at = [&](int j) -> uchar& { return horizontal ? image.scanLine(i)[j] : image.scanLine(j)[i]; };
            // The averages overwrite the image as they go, so the window reads from this copy of
            // the row or column.
            for (int j = 0; j < length; ++j) line[j] = at(j);
            int sum = 0;
            for (int j = -box; j <= box; ++j) sum += line[std::clamp(j, 0, length - 1)];
            for (int j = 0; j < length; ++j) {
                at(j) = uchar(sum / (2 * box + 1));
                // Slides the window by one instead of summing it again. With a box of 4, moving on
                // from j = 0 adds line[5] and drops line[0], the edge pixel standing in for index
                // -4.
                sum += line[std::min(j + box + 1, length - 1)] - line[std::max(j - box, 0)];
            }
        }
    };
    for (int k = 0; k < 3; ++k) {
        pass(true);
        pass(false);
    }
}

QImage softShadow(QSize canvas, qreal devicePixelRatio, const QPainterPath& shape, qreal radius, qreal opacity) {
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    // Rounds up so a fractional size keeps its last pixel: 101 points at 1.5 give 152.
    const QSize pixels(int(std::ceil(canvas.width() * ratio)), int(std::ceil(canvas.height() * ratio)));
    if (pixels.isEmpty()) return {};
    QImage mask(pixels, QImage::Format_Alpha8);
    mask.fill(0);
    {
        // The scope ends the painter before the blur writes to the mask's pixels.
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(ratio, ratio);
        painter.fillPath(shape, QColor(0, 0, 0, 255));
    }
    blurAlpha(mask, int(std::lround(radius * ratio)));
    QImage shadow(pixels, QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        QPainter painter(&shadow);
        painter.setOpacity(opacity);
        painter.drawImage(0, 0, mask);
    }
    // Set only after painting, so the mask above was drawn pixel for pixel.
    shadow.setDevicePixelRatio(ratio);
    return shadow;
}

}  // namespace glimmet
