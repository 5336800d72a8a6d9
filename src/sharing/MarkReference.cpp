/*
 * Works out what a hand-drawn mark looks like, where it points, and how to name it in text or show
 * it in a close-up. The builder keeps the samples before the end of a time range, scales them to
 * pixels and tests the shape in a fixed order: tap, loop, arrow, horizontal line, then plain
 * stroke. The close-up and the text depend on the kind, target and bounds it sets, so they need a
 * built reference. Nothing here is shared between calls.
 */
#include "sharing/MarkReference.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace glimmet {

namespace {

using Kind = MarkReference::Kind;

// The loop limits and the shortest shaft are fractions of the longer side of the mark's box, the
// line height is a fraction of its width, and the tip and barb limits are fractions of the shaft.
// The shape tests therefore don't depend on how large the mark is.
constexpr double kLoopMinimumSide = 0.18;
constexpr double kLoopLargestGap = 0.32;
constexpr double kLineLargestHeight = 0.14;
// Start, tip, first barb, tip again, second barb.
constexpr int kArrowFewestPoints = 5;
constexpr double kArrowShortestShaft = 0.85;
constexpr double kArrowTipReach = 0.08;
constexpr double kBarbNearest = 0.08;
constexpr double kBarbFarthest = 0.48;
constexpr double kBarbLeastSide = 0.06;

double distance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

bool finite(QPointF p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

// An arrow is one stroke out to its farthest point, back along one barb, back to the tip and out along a
// barb on the other side of the shaft.
std::optional<QPointF> arrowTip(const QList<QPointF>& points, double span) {
    const qsizetype n = points.size();
    // Written as a negation so that a NaN span is refused along with zero.
    if (n < kArrowFewestPoints || !(span > 0)) return std::nullopt;
    const QPointF start = points.first();
    qsizetype k = 0;
    double farthest = 0;
    for (qsizetype i = 1; i < n; ++i) {
        const double d = distance(start, points.at(i));
        if (d > farthest) {
            farthest = d;
            k = i;
        }
    }
    // At least two points must follow the tip, or there is no room for a return and a second barb.
    if (!(k > 0 && k < n - 2)) return std::nullopt;
    const QPointF tip = points.at(k);
    const double shaft = farthest;
    if (shaft < kArrowShortestShaft * span) return std::nullopt;
    const QPointF u = (tip - start) / shaft;
    double firstSide = 0;
    bool backAtTip = false;
    for (qsizetype i = k + 1; i < n; ++i) {
        // The way from this point to the tip, in shaft lengths. For a start at (0, 0), a tip at
        // (100, 0) and barb ends at (80, -15) and (80, 15), along is 0.2 for both and side is
        // -0.15, then 0.15; the opposite signs make it an arrow.
        const QPointF v = (tip - points.at(i)) / shaft;
        // Coming near the tip counts only after a first barb, since points just past the tip are
        // close to it anyway.
        if (firstSide != 0 && std::hypot(v.x(), v.y()) < kArrowTipReach) {
            backAtTip = true;
            continue;
        }
        const double along = u.x() * v.x() + u.y() * v.y();
        const double side = u.y() * v.x() - u.x() * v.y();
        // Points outside the barb window are passed over, not held against the arrow, so the
        // stretches between barb and tip don't matter.
        if (!(along > kBarbNearest && along < kBarbFarthest && std::abs(side) > kBarbLeastSide)) continue;
        if (firstSide == 0)
            firstSide = side;
        else if (backAtTip && firstSide * side < 0)
            return tip;
    }
    return std::nullopt;
}

// Integer part toward zero, kept inside what an int64 holds.
std::int64_t wholePart(double value) {
    // Converting a double beyond the int64 range is undefined, so large values stop at the limits
    // and NaN becomes 0.
    if (!(std::abs(value) < 9.0e18)) return value > 0 ? INT64_MAX : (value < 0 ? INT64_MIN : 0);
    return static_cast<std::int64_t>(std::trunc(value));
}

}  // namespace

QString MarkReference::rawValue(Kind kind) {
    switch (kind) {
        case Kind::tap: return QStringLiteral("Tap");
        case Kind::loop: return QStringLiteral("Loop");
        case Kind::arrow: return QStringLiteral("Arrow");
        case Kind::horizontalLine: return QStringLiteral("Horizontal line");
        case Kind::stroke: return QStringLiteral("Stroke");
    }
    return {};
}

// Compares against rawValue itself, so the names are spelled in one place.
std::optional<Kind> MarkReference::kindFromRawValue(const QString& raw) {
    for (Kind kind : {Kind::tap, Kind::loop, Kind::arrow, Kind::horizontalLine, Kind::stroke})
        if (raw == rawValue(kind)) return kind;
    return std::nullopt;
}

std::optional<MarkReference> MarkReference::make(const ClipTimeline::Mark& mark, double lower, double upper,
                                                 QSizeF size) {
    // An infinite upper bound passes, meaning a range without an end; NaN must be stopped here
    // because later comparisons with it would be false.
    if (!std::isfinite(lower) || std::isnan(upper) || !std::isfinite(size.width()) || !std::isfinite(size.height()))
        return std::nullopt;
    if (mark.end && std::isnan(*mark.end)) return std::nullopt;
    const double bound = mark.end && *mark.end < upper ? *mark.end : upper;
    if (bound <= lower || mark.samples.isEmpty()) return std::nullopt;
    // A stroke shows nothing until its second sample, so that one has to fall before the bound; a
    // tap needs just its own.
    const ClipTimeline::Sample& firstVisible = mark.samples.size() == 1 ? mark.samples.at(0) : mark.samples.at(1);
    if (!(firstVisible.time < bound)) return std::nullopt;

    MarkReference reference;
    QList<QPointF> points;
    for (const ClipTimeline::Sample& sample : mark.samples) {
        if (!(sample.time < bound)) break;
        if (!std::isfinite(sample.time) || !finite(sample.point)) return std::nullopt;
        reference.mark.samples.append(sample);
        // Sample points are fractions of the picture: (0.5, 0.25) on 1000×2000 pixels becomes
        // (500, 500).
        points.append({sample.point.x() * size.width(), sample.point.y() * size.height()});
    }
    if (points.isEmpty()) return std::nullopt;
    // A mark finished before the range starts counts as complete at 0. With lower = 1, a last
    // sample at 4.25 gives 3.25 and one at 0.5 gives 0.
    reference.time = std::max(reference.mark.samples.last().time, lower) - lower;

    double left = points.first().x(), right = left, top = points.first().y(), bottom = top;
    for (const QPointF& p : points) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    reference.bounds = QRectF(QPointF(left, top), QPointF(right, bottom));
    const double w = reference.bounds.width(), h = reference.bounds.height();
    const double span = std::max(w, h);

    // The first match wins, so the order matters: a nearly closed shape is a loop before its
    // points are tried as an arrow. A 200×100 box with ends 50 apart passes, as 100 > 36 and 50 <
    // 64.
    if (points.size() == 1) {
        reference.kind = Kind::tap;
        reference.target = points.first();
    } else if (std::min(w, h) > kLoopMinimumSide * span &&
               distance(points.first(), points.last()) < kLoopLargestGap * span) {
        reference.kind = Kind::loop;
        reference.target = reference.bounds.center();
    } else if (const auto tip = arrowTip(points, span)) {
        reference.kind = Kind::arrow;
        reference.target = *tip;
    } else if (h < kLineLargestHeight * w) {
        reference.kind = Kind::horizontalLine;
        reference.target = reference.bounds.center();
    } else {
        // Steep lines end here, as do several samples on one spot, whose zero width and height
        // fail the earlier tests.
        reference.kind = Kind::stroke;
        reference.target = reference.bounds.center();
    }
    return reference;
}

// On 1080×1920 a tap at (1000, 100) gets a 648×367.2 window. Centring would put x at 676, so it
// slides back to 432, y stops at 0, and the result is 648×368 pixels from (432, 0).
QRect MarkReference::crop(QSizeF size) const {
    const double W = size.width(), H = size.height();
    // An arrow's close-up is about what it points at, so its shaft may be cut off.
    const QRectF r = kind == Kind::arrow ? QRectF(target, QSizeF(0, 0)) : bounds;
    const double side = std::min(W, H);
    const double pad = 0.16 * side;
    const double width = std::min(std::max(r.width() + pad, std::min(0.6 * side, 800.0)), W);
    const double height = std::min(std::max(r.height() + pad, std::min(0.34 * side, 448.0)), H);
    // A horizontal line sits below the middle of its close-up, with more room above it.
    const double f = kind == Kind::horizontalLine ? 0.68 : 0.5;
    const double x = std::min(std::max(r.center().x() - 0.5 * width, 0.0), W - width);
    const double y = std::min(std::max(r.center().y() - f * height, 0.0), H - height);
    // Rounding outward keeps partly covered pixels in.
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const int x1 = int(std::ceil(x + width)), y1 = int(std::ceil(y + height));
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

QString MarkReference::description(QSizeF size, bool video) const {
    // A target on the right or bottom edge is reported on the last pixel column or row.
    const std::int64_t x = std::min(wholePart(target.x()), wholePart(size.width()) - 1);
    const std::int64_t y = std::min(wholePart(target.y()), wholePart(size.height()) - 1);
    QString text;
    if (video) text = timestamp(time) + QStringLiteral(" · ");
    const bool at = kind == Kind::tap || kind == Kind::arrow;
    text += rawValue(kind) + (at ? QStringLiteral(" at (") : QStringLiteral(" centered at ("));
    return text + QString::number(x) + QStringLiteral(", ") + QString::number(y) + u')';
}

QString MarkReference::timestamp(double seconds) {
    // Only finite, non-negative times reach here from the builder; anything else reads as the start, and
    // the cap keeps the millisecond count inside an int.
    const double clamped = seconds >= 0 ? std::min(seconds, 2.0e6) : 0.0;
    // Rounding to whole milliseconds before splitting carries over properly: 59.9996 s becomes
    // 60000 ms and reads "1:00.000", not "0:60.000".
    const long long ms = std::llround(clamped * 1000);
    return QString::asprintf("%d:%02d.%03d", int(ms / 60000), int((ms / 1000) % 60), int(ms % 1000));
}

void MarkReference::sortByTime(QList<MarkReference>& references) {
    std::stable_sort(references.begin(), references.end(),
                     [](const MarkReference& a, const MarkReference& b) { return a.time < b.time; });
}

}  // namespace glimmet
