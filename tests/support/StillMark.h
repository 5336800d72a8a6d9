#pragma once

#include "store/ClipTimeline.h"

#include <QPointF>

#include <initializer_list>
#include <optional>

// A mark drawn on a still: every sample at time 0.
inline glimmet::ClipTimeline::Mark stillMark(std::initializer_list<QPointF> points,
                                             std::optional<double> end = std::nullopt) {
    glimmet::ClipTimeline::Mark m;
    for (QPointF p : points) m.samples.append({p, 0});
    m.end = end;
    return m;
}
