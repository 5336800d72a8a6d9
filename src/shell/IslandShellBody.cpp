#include "shell/IslandShellBody.h"

#include "kit/ContinuousShapes.h"
#include "store/RasterThread.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace glimmet {

namespace {

// One outline the body fills: the shell itself (ring 0) or one of the shadow's rings.
struct Outline {
    QRectF rect;
    double radius;
};

std::vector<Outline> outlines(const QRectF& shell, double cornerRadius) {
    std::vector<Outline> all{{shell, cornerRadius}};
    for (int i = 1; i <= IslandShellBody::kShadowRings; ++i) {
        const double grow = IslandShellBody::kShadowRadius * i / IslandShellBody::kShadowRings;
        all.push_back({shell.translated(0, IslandShellBody::kShadowOffset).adjusted(-grow, -grow, grow, grow),
                       cornerRadius + grow});
    }
    return all;
}

// Whether every outline, along one axis, bends only before pixel `middle` and after it, so that the pixels
// of that row or column stand for all the straight stretch between the corners.
bool straightAt(const std::vector<Outline>& all, int middle, bool horizontal) {
    return std::all_of(all.begin(), all.end(), [&](const Outline& o) {
        const double bend = continuousCornerExtent(o.radius);
        const double start = horizontal ? o.rect.left() : o.rect.top();
        const double end = horizontal ? o.rect.right() : o.rect.bottom();
        return start + bend <= middle && end - bend >= middle + 1;
    });
}

// Where pixel `at` of an extent of `length` is taken from in a model of `modelLength`: the corners as they
// are, the stretch between them from the model's middle.
int modelPixel(int at, int length, int modelLength, int corner) {
    if (modelLength == length || at < corner) return at;
    if (at >= length - corner) return at - (length - modelLength);
    return corner;
}

}  // namespace

QColor IslandShellBody::tintColor() { return QColor::fromRgbF(0.075f, 0.078f, 0.098f, 0.72f); }

QRect IslandShellBody::bounds(const QRectF& shell) {
    const QRectF shadow =
        shell.translated(0, kShadowOffset).adjusted(-kShadowRadius, -kShadowRadius, kShadowRadius, kShadowRadius);
    return shadow.united(shell).toAlignedRect();
}

void IslandShellBody::draw(QPainter& painter, const QRectF& shell, double cornerRadius, double opacity) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A soft shadow from the shell's own outline, drawn as widening translucent rings, the widest first.
    const std::vector<Outline> all = outlines(shell, cornerRadius);
    for (int i = kShadowRings; i >= 1; --i) {
        const double weight =
            kShadowOpacity * kShadowOpacity * opacity * 2.2 / kShadowRings * (1 - double(i - 1) / kShadowRings);
        painter.fillPath(continuousRoundedRectPath(all[size_t(i)].rect, all[size_t(i)].radius),
                         QColor::fromRgbF(0, 0, 0, weight));
    }
    const QPainterPath shape = continuousRoundedRectPath(shell, cornerRadius);
    // The shell's own area first clears the shadow beneath it, so the tint is the only thing that shows.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillPath(shape, Qt::black);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    QColor tint = tintColor();
    tint.setAlphaF(tint.alphaF() * opacity);
    painter.fillPath(shape, tint);
    painter.restore();
}

void IslandShellBody::paint(QPainter& painter, const QRectF& shell, double cornerRadius, double opacity) {
    const QTransform device = painter.deviceTransform();
    const bool wholePixels = device.type() <= QTransform::TxTranslate && device.dx() == std::round(device.dx()) &&
                             device.dy() == std::round(device.dy());
    if (!wholePixels || painter.opacity() != 1 || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return draw(painter, shell, cornerRadius, opacity);
    const QRect area = bounds(shell);
    const Key key{shell.translated(-area.topLeft()), area.size(), cornerRadius, opacity};
    if (!(key == m_key) || m_image.isNull()) {
        std::optional<QImage> image = compose(key);
        if (!image) return draw(painter, shell, cornerRadius, opacity);
        m_key = key;
        m_image = std::move(*image);
    }
    painter.drawImage(area.topLeft(), m_image);
}

std::optional<QImage> IslandShellBody::compose(const Key& key) const {
    const int width = key.size.width(), height = key.size.height();
    const int corner = int(std::ceil(continuousCornerExtent(key.cornerRadius + kShadowRadius))) + 2;
    const int span = 2 * corner + 1;
    // An axis is cut to the corners and one middle pixel where the outlines leave a straight stretch there.
    const auto modelShell = [&](int modelWidth, int modelHeight) {
        return QRectF(key.shell.topLeft(),
                      QSizeF(key.shell.width() - (width - modelWidth), key.shell.height() - (height - modelHeight)));
    };
    int modelWidth = width, modelHeight = height;
    if (width > span && straightAt(outlines(modelShell(span, height), key.cornerRadius), corner, true))
        modelWidth = span;
    if (height > span && straightAt(outlines(modelShell(modelWidth, span), key.cornerRadius), corner, false))
        modelHeight = span;
    if (modelWidth == width && modelHeight == height) return std::nullopt;

    QImage model(modelWidth, modelHeight, QImage::Format_ARGB32_Premultiplied);
    model.fill(Qt::transparent);
    const QRectF shell = modelShell(modelWidth, modelHeight);
    // One hand-off for the model's fourteen small fills costs the main thread less than Qt's several for each.
    paintOnRasterThread([&] {
        QPainter painter(&model);
        draw(painter, shell, key.cornerRadius, key.opacity);
    });

    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        const auto* from =
            reinterpret_cast<const QRgb*>(model.constScanLine(modelPixel(y, height, modelHeight, corner)));
        auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
        if (modelWidth == width) {
            std::memcpy(to, from, size_t(width) * sizeof(QRgb));
            continue;
        }
        std::memcpy(to, from, size_t(corner) * sizeof(QRgb));
        std::fill(to + corner, to + width - corner, from[corner]);
        std::memcpy(to + width - corner, from + corner + 1, size_t(corner) * sizeof(QRgb));
    }
    return image;
}

}  // namespace glimmet
