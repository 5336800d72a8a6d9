#pragma once

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QPoint>

#include <array>
#include <ostream>

// Which of the three strokes of a mark shows at a pixel: the orange core, the dark outline, the white halo,
// or none (the background). A pixel counts as the nearest of the four colours, so an edge pixel shared by
// two strokes goes to one of them and a walk across a mark sees each stroke as one band.
enum class MarkPaint { core, outline, halo, none };

inline std::ostream& operator<<(std::ostream& out, MarkPaint paint) {
    switch (paint) {
        case MarkPaint::core: return out << "core";
        case MarkPaint::outline: return out << "outline";
        case MarkPaint::halo: return out << "halo";
        case MarkPaint::none: return out << "none";
    }
    return out;
}

inline MarkPaint markPaintAt(const QImage& image, int x, int y, const QColor& background = Qt::transparent) {
    struct Premultiplied {
        float r, g, b, a;
    };
    const auto premultiplied = [](const QColor& c) {
        const float a = c.alphaF();
        return Premultiplied{c.redF() * a, c.greenF() * a, c.blueF() * a, a};
    };
    const Premultiplied under = premultiplied(background);
    const float haloAlpha = 0.95f;
    const Premultiplied halo{haloAlpha + under.r * (1 - haloAlpha), haloAlpha + under.g * (1 - haloAlpha),
                             haloAlpha + under.b * (1 - haloAlpha), haloAlpha + under.a * (1 - haloAlpha)};
    const std::array<std::pair<MarkPaint, Premultiplied>, 4> candidates{{
        {MarkPaint::core, premultiplied(QColor::fromRgbF(1, 0.48f, 0.07f))},
        {MarkPaint::outline, premultiplied(QColor::fromRgbF(0.07f, 0.07f, 0.07f))},
        {MarkPaint::halo, halo},
        {MarkPaint::none, under},
    }};
    const Premultiplied p = premultiplied(image.pixelColor(x, y));
    MarkPaint best = MarkPaint::none;
    float bestDistance = 1e9f;
    for (const auto& [paint, c] : candidates) {
        const float d = (p.r - c.r) * (p.r - c.r) + (p.g - c.g) * (p.g - c.g) + (p.b - c.b) * (p.b - c.b) +
                        (p.a - c.a) * (p.a - c.a);
        if (d < bestDistance) {
            bestDistance = d;
            best = paint;
        }
    }
    return best;
}

// A stretch of one paint met walking across a mark; `from` is where it starts, in image pixels divided by
// `pixelsPerPoint`.
struct MarkBand {
    MarkPaint paint;
    double from;
};

// The bands met walking from `start` in steps of `step` pixels until the image ends.
inline QList<MarkBand> markBandsAlong(const QImage& image, QPoint start, QPoint step, double pixelsPerPoint = 1,
                                      const QColor& background = Qt::transparent) {
    QList<MarkBand> bands;
    for (QPoint p = start; image.rect().contains(p); p += step) {
        const MarkPaint paint = markPaintAt(image, p.x(), p.y(), background);
        if (bands.isEmpty() || bands.last().paint != paint)
            bands.append({paint, QLineF(start, p).length() / pixelsPerPoint});
    }
    return bands;
}
