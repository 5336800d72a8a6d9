#include "shell/IslandShellBody.h"

#include "kit/ContinuousShapes.h"
#include "store/RasterThread.h"

#include <algorithm>
#include <cmath>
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
    const std::optional<Key> key = modelKey(shell.translated(-area.topLeft()), area.size(), cornerRadius, opacity);
    if (!key) return draw(painter, shell, cornerRadius, opacity);
    if (!(*key == m_key) || m_model.isNull()) {
        m_key = *key;
        m_model = compose(*key);
        m_centre = solidCentre(m_model, key->corner, area.size());
    }
    // The canvas is transparent beneath the body, so its pixels are copied rather than blended; the
    // stretch between the corners is one pixel of the model drawn wide, never a picture of the whole.
    const int corner = key->corner;
    const auto pieces = [corner](int length, int modelLength) {
        struct Piece {
            int at, length, from, fromLength;
        };
        if (modelLength == length) return std::vector<Piece>{{0, length, 0, length}};
        return std::vector<Piece>{{0, corner, 0, corner},
                                  {corner, length - 2 * corner, corner, 1},
                                  {length - corner, corner, corner + 1, corner}};
    };
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const auto& row : pieces(area.height(), m_model.height())) {
        for (const auto& column : pieces(area.width(), m_model.width())) {
            const QRect to(area.left() + column.at, area.top() + row.at, column.length, row.length);
            const QRect from(column.from, row.from, column.fromLength, row.fromLength);
            if (from.size() == to.size())
                painter.drawImage(to.topLeft(), m_model, from);
            else if (from.size() == QSize(1, 1) && m_centre)
                painter.fillRect(to, *m_centre);
            else
                painter.drawImage(to, m_model, from);
        }
    }
    painter.restore();
}

std::optional<IslandShellBody::Key> IslandShellBody::modelKey(const QRectF& shell, QSize size, double cornerRadius,
                                                              double opacity) {
    const int width = size.width(), height = size.height();
    const int corner = int(std::ceil(continuousCornerExtent(cornerRadius + kShadowRadius))) + 2;
    const int span = 2 * corner + 1;
    // An axis is cut to the corners and one middle pixel where the outlines leave a straight stretch there.
    const auto modelShell = [&](int modelWidth, int modelHeight) {
        return QRectF(shell.topLeft(),
                      QSizeF(shell.width() - (width - modelWidth), shell.height() - (height - modelHeight)));
    };
    int modelWidth = width, modelHeight = height;
    if (width > span && straightAt(outlines(modelShell(span, height), cornerRadius), corner, true)) modelWidth = span;
    if (height > span && straightAt(outlines(modelShell(modelWidth, span), cornerRadius), corner, false))
        modelHeight = span;
    if (modelWidth == width && modelHeight == height) return std::nullopt;
    return Key{modelShell(modelWidth, modelHeight), QSize(modelWidth, modelHeight), corner, cornerRadius, opacity};
}

std::optional<QColor> IslandShellBody::solidCentre(const QImage& model, int corner, QSize size) {
    if (model.width() == size.width() || model.height() == size.height()) return std::nullopt;
    const QRgb centre = reinterpret_cast<const QRgb*>(model.constScanLine(corner))[corner];
    // Filled as a colour only where that lands on the very pixel; a colour's channels are finer than a pixel's.
    const QColor colour = QColor::fromRgba(qUnpremultiply(centre));
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    probe.fill(Qt::transparent);
    {
        QPainter painter(&probe);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(probe.rect(), colour);
    }
    if (reinterpret_cast<const QRgb*>(probe.constScanLine(0))[0] != centre) return std::nullopt;
    return colour;
}

QImage IslandShellBody::compose(const Key& key) {
    QImage model(key.size, QImage::Format_ARGB32_Premultiplied);
    model.fill(Qt::transparent);
    // One hand-off for the model's fourteen small fills costs the main thread less than Qt's several for each.
    paintOnRasterThread([&] {
        QPainter painter(&model);
        draw(painter, key.shell, key.cornerRadius, key.opacity);
    });
    return model;
}

}  // namespace glimmet
