#pragma once

#include "platform/Date.h"
#include "store/ClipTimeline.h"

#include <QList>
#include <QSizeF>

#include <optional>

class QPainter;

namespace glimmet {

// One frame of the marks an ink shows on screen, in the mark style on the canvas's own scale, with a dot
// for a press that has not moved yet and the bloom of the latest tap (its circle growing to full size).
struct InkOverlay {
    static constexpr double kBloomSeconds = 0.22;
    // The dot of an unmoved press, in points, not scaled.
    static constexpr double kDotRadius = 3;

    QList<ClipTimeline::Mark> marks;
    // The ink's clock time at this frame.
    double time = 0;
    // The wall-clock date of this frame.
    Date now;
    std::optional<qsizetype> activeMarkIndex;
    std::optional<qsizetype> recentTapIndex;
    std::optional<Date> recentTapAt;
    bool reduceMotion = false;
    // Marks before this one are left out (painted already, from a picture of them).
    qsizetype first = 0;

    // The radius of a tap `age` seconds old on a canvas of scale s: 3·s at the tap, overshooting a little
    // and settling at 19·s from 0.22 s on.
    static double tapRadius(double age, double scale);

    void paint(QPainter& painter, QSizeF size) const;
};

}  // namespace glimmet
