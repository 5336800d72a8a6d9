#pragma once

#include "store/ClipTimeline.h"

#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace glimmet {

// One ink mark located in the pixel space of an exported picture or movie (origin top-left, y down),
// with what kind of mark it is and the point a reference line names. A plain value, safe on any thread.
struct MarkReference {
    enum class Kind { tap, loop, arrow, horizontalLine, stroke };

    static QString rawValue(Kind kind);
    // Exactly the five raw values, case-sensitive.
    static std::optional<Kind> kindFromRawValue(const QString& raw);

    // The leading samples before the range's upper bound, with no end, so drawing it shows them all.
    ClipTimeline::Mark mark;
    // When the mark was complete, counted from the range's lower bound; never negative.
    double time = 0;
    // The kept points in pixels; zero size for a single point.
    QRectF bounds;
    Kind kind = Kind::stroke;
    // The tap point, the arrow tip or the centre of `bounds`, in pixels.
    QPointF target;

    // The reference of `mark` over the clip times lower..<upper (upper may be infinite) on a picture of
    // `size` pixels; none when the mark shows nothing in the range or a number is not finite.
    static std::optional<MarkReference> make(const ClipTimeline::Mark& mark, double lower, double upper, QSizeF size);

    // The close-up of the mark inside an image of `size` pixels, on whole pixels.
    QRect crop(QSizeF size) const;
    // "Tap at (412, 1380)", or with `video` "0:03.250 · Arrow at (88, 1204)".
    QString description(QSizeF size, bool video) const;
    // Minutes (never wrapped into hours), seconds and milliseconds: 3.25 s is "0:03.250".
    static QString timestamp(double seconds);

    // By time, keeping the timeline's order among marks completed at the same time.
    static void sortByTime(QList<MarkReference>& references);

    bool operator==(const MarkReference&) const = default;
};

}  // namespace glimmet
