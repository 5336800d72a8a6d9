#include "kit/GlassBackdrop.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace glimmet::glassBackdrop {

namespace {

bool g_rendering = false;
bool g_enabled = true;

// The last backdrop of each glass: what was rendered under it and that picture blurred.
struct Kept {
    QImage under;
    QImage soft;
};

QHash<const QWidget*, Kept>& keptBackdrops() {
    static QHash<const QWidget*, Kept> kept;
    return kept;
}

Kept& keptFor(const QWidget& glass) {
    QHash<const QWidget*, Kept>& kept = keptBackdrops();
    auto found = kept.find(&glass);
    if (found != kept.end()) return *found;
    const QWidget* key = &glass;
    QObject::connect(&glass, &QObject::destroyed, [key] { keptBackdrops().remove(key); });
    return *kept.insert(key, Kept{});
}

// One box pass of `radius` along rows (`horizontal`) or columns, with running sums of each channel.
void boxPass(QImage& image, int radius, bool horizontal) {
    const int w = image.width(), h = image.height();
    const int lines = horizontal ? h : w, length = horizontal ? w : h;
    const qsizetype stride = image.bytesPerLine() / 4;
    auto* bits = reinterpret_cast<quint32*>(image.bits());
    std::vector<quint32> line(static_cast<size_t>(length));
    const int window = 2 * radius + 1;
    for (int l = 0; l < lines; ++l) {
        quint32* first = horizontal ? bits + l * stride : bits + l;
        const qsizetype step = horizontal ? 1 : stride;
        for (int i = 0; i < length; ++i) line[size_t(i)] = first[i * step];
        // Edge pixels stand in for what lies beyond the picture.
        const auto at = [&](int i) { return line[size_t(std::clamp(i, 0, length - 1))]; };
        quint32 sum[4] = {0, 0, 0, 0};
        for (int i = -radius; i <= radius; ++i)
            for (int c = 0; c < 4; ++c) sum[c] += (at(i) >> (8 * c)) & 0xff;
        for (int i = 0; i < length; ++i) {
            quint32 pixel = 0;
            for (int c = 0; c < 4; ++c) pixel |= ((sum[c] + quint32(window / 2)) / quint32(window)) << (8 * c);
            first[i * step] = pixel;
            const quint32 in = at(i + radius + 1), out = at(i - radius);
            for (int c = 0; c < 4; ++c) sum[c] += ((in >> (8 * c)) & 0xff) - ((out >> (8 * c)) & 0xff);
        }
    }
}

// Renders into `target` (whose top left is `area`'s, in `glass`'s coordinates) what lies under `glass`: from
// the window down, each ancestor's own drawing and then its children below the one leading to the glass.
void renderUnder(QPainter& target, const QWidget& glass, const QRect& area) {
    std::vector<const QWidget*> path;
    for (const QWidget* w = &glass; w; w = w->isWindow() ? nullptr : w->parentWidget()) path.push_back(w);
    std::reverse(path.begin(), path.end());
    const auto draw = [&](const QWidget& view, QWidget::RenderFlags flags) {
        const QPoint origin = view.mapFrom(path.front(), glass.mapTo(path.front(), area.topLeft()));
        const QRect source = QRect(origin, area.size()) & view.rect();
        if (source.isEmpty()) return;
        const_cast<QWidget&>(view).render(&target, source.topLeft() - origin, QRegion(source), flags);
    };
    for (size_t level = 0; level + 1 < path.size(); ++level) {
        const QWidget* ancestor = path[level];
        const QWidget* next = path[level + 1];
        // Of the ancestors only the window draws itself here: the others are containers whose own painting
        // may be what is asking for this backdrop (a stack taking snapshots of its parts).
        if (level == 0) draw(*ancestor, QWidget::DrawWindowBackground);
        for (QObject* child : ancestor->children()) {
            if (child == next) break;
            auto* view = qobject_cast<QWidget*>(child);
            if (view && !view->isWindow() && view->isVisible())
                draw(*view, QWidget::DrawWindowBackground | QWidget::DrawChildren);
        }
    }
}

}  // namespace

QImage blurred(const QImage& image, int radius) {
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (radius < 1 || out.isNull()) return out;
    const int pass = std::max(1, radius / 2);
    for (int i = 0; i < 3; ++i) {
        boxPass(out, pass, true);
        boxPass(out, pass, false);
    }
    return out;
}

void setEnabled(bool on) { g_enabled = on; }

bool enabled() { return g_enabled; }

void paint(QPainter& painter, const QWidget& glass, const QPainterPath& shape) {
    const QRectF bounds = shape.boundingRect();
    if (!g_enabled || bounds.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (g_rendering) {
        painter.fillPath(shape, kBase);
        painter.restore();
        return;
    }
    const int margin = int(kBlurRadius) * 2;
    const QRect area = bounds.toAlignedRect().adjusted(-margin, -margin, margin, margin);
    QImage picture((QSizeF(area.size()) * kPixelsPerPoint).toSize().expandedTo(QSize(1, 1)),
                   QImage::Format_ARGB32_Premultiplied);
    picture.fill(kBase);
    {
        QPainter under(&picture);
        under.scale(qreal(picture.width()) / area.width(), qreal(picture.height()) / area.height());
        g_rendering = true;
        renderUnder(under, glass, area);
        g_rendering = false;
    }
    Kept& kept = keptFor(glass);
    if (kept.under != picture) {
        kept.soft = blurred(picture, int(kBlurRadius * kPixelsPerPoint));
        kept.under = std::move(picture);
    }

    // The picture as a brush filling the shape, which needs no clip.
    QBrush soft(kept.soft);
    soft.setTransform(QTransform::fromTranslate(area.left(), area.top())
                          .scale(qreal(area.width()) / kept.soft.width(), qreal(area.height()) / kept.soft.height()));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillPath(shape, soft);
    painter.fillPath(shape, [] {
        QColor base = kBase;
        base.setAlphaF(float(kBaseOpacity));
        return base;
    }());
    painter.restore();
}

}  // namespace glimmet::glassBackdrop
