#pragma once

#include "store/ClipTimeline.h"

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace glimmet {

// The one look of an ink mark wherever it is drawn: on screen, burned into stills and movies, and on
// detail sheets. Normalised points are placed on a drawing area of W x H; k = max(W, H) / 600 sizes taps
// and m = max(k, 1) the lines, so lines never get thinner than on a 600-point area while taps do shrink.
// Every path is stroked three times: a white halo, a dark outline, an orange core. Pure, so render
// threads use it too.
class MarkStyle {
public:
    static constexpr double kReferenceSide = 600;
    static constexpr double kTapRadius = 19;
    static constexpr double kHaloWidth = 6.4;
    static constexpr double kOutlineWidth = 5;
    static constexpr double kCoreWidth = 3.3;

    static QColor haloColor();
    static QColor outlineColor();
    static QColor coreColor();

    explicit MarkStyle(const QRectF& area);

    const QRectF& area() const { return m_area; }
    // k: taps scale with it.
    double scale() const { return m_scale; }
    // m: line widths scale with it.
    double lineScale() const { return m_lineScale; }

    QPointF place(QPointF normalised) const;
    QList<QPointF> place(const QList<QPointF>& normalised) const;
    static QPainterPath circle(QPointF centre, double radius);
    // Everything the passes over a mark showing these placed points can paint, antialiasing aside: its
    // circle for one point, else the points' bounds, widened by half the halo.
    QRectF reach(const QList<QPointF>& placed) const;

    // The three passes over one path, all before anything else is drawn, so a later mark's halo covers an
    // earlier mark's core where they cross.
    void stroke(QPainter& painter, const QPainterPath& path) const;
    // Every mark showing at `time`: one visible point is a circle of radius 19·k, more follow `inkPath`.
    // Leaves the painter's state as it found it.
    void paint(QPainter& painter, const QList<ClipTimeline::Mark>& marks, double time) const;

private:
    QRectF m_area;
    double m_scale;
    double m_lineScale;
};

}  // namespace glimmet
