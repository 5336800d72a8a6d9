/*
 * Turns a clip's bounds and playhead from seconds into track positions once, in the constructor,
 * and derives the bars and the playhead's visibility from them. Positions count from the start of
 * the inner width W; rectangles for drawing add kInset. The two handle functions are static and
 * work purely in seconds, limiting a drag before it becomes a bound.
 */
#include "editing/TimelineGeometry.h"

#include "kit/ContinuousShapes.h"

#include <algorithm>
#include <cmath>

namespace glimmet {

namespace {

double finiteOr(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

constexpr double kBarWidth = 2.3;
constexpr double kBarCorner = 1.15;

}  // namespace

TimelineGeometry::TimelineGeometry(double trackWidth, double duration, double lower, double upper, double position)
    : W(std::max(finiteOr(trackWidth, 0) - 2 * kInset, 1.0)), D(std::max(finiteOr(duration, 0), 0.001)) {
    lowerX = x(finiteOr(lower, 0));
    upperX = x(finiteOr(upper, 0));
    const double l = finiteOr(lower, 0), u = finiteOr(upper, 0);
    // The upper bound is applied last, so it wins if the bounds are ever crossed.
    playX = x(std::min(std::max(finiteOr(position, 0), l), u));
}

// Half of what the range lacks to be one handle wide: 6 too narrow gives 3, and a wide enough
// range gives 0.
double TimelineGeometry::handleGap() const { return std::max(0.0, (lowerX - upperX + kHandleWidth) * 0.5); }

bool TimelineGeometry::playheadVisible() const {
    return std::min(upperX - playX, playX - lowerX) >= kPlayheadClearance;
}

int TimelineGeometry::barCount(double W) {
    // One bar for each 4 of width, so 343 gives 85. The result is at least 1, which lets callers
    // divide by it.
    const int n = static_cast<int>(std::floor(std::max(W, 0.0) * 0.25));
    return n < 2 ? 1 : n;
}

float TimelineGeometry::peak(const QList<float>& waveform, int bar, int count) {
    const qsizetype m = waveform.size();
    // Neighbouring bars share a boundary, so each sample falls into exactly one: 10 samples over 4
    // bars split at 0, 2, 5, 7 and 10. With fewer samples than bars some stay empty and read as 0.
    const qsizetype from = bar * m / count, to = (bar + 1) * m / count;
    float loudest = 0;
    for (qsizetype i = from; i < to; ++i) loudest = std::max(loudest, waveform.at(i));
    return loudest;
}

QList<TimelineGeometry::Bar> TimelineGeometry::bars(const QList<float>& waveform, double height) const {
    const int n = barCount(W);
    const double step = W / n;
    QList<Bar> bars;
    bars.reserve(n);
    for (int i = 0; i < n; ++i) {
        const double cx = (i + 0.5) * step;
        // Silence still gets a stub of 2, and a peak of 0.5 gives 13.5.
        const double h = peak(waveform, i, n) * 23 + 2;
        const QRectF rect(cx + kInset - kBarCorner, (height - h) / 2, kBarWidth, h);
        bars.append({rect, kindAt(cx)});
    }
    return bars;
}

TimelineGeometry::BarKind TimelineGeometry::kindAt(double cx) const {
    // A bar is judged whole by its centre; a centre exactly on a bound counts as inside.
    if (cx < lowerX || cx > upperX) return BarKind::outside;
    return playX > cx ? BarKind::played : BarKind::unplayed;
}

// Uses the same centres as bars(), so the count changes just when a bar changes colour, without
// building rectangles.
int TimelineGeometry::playedBars() const {
    const int n = barCount(W);
    const double step = W / n;
    int played = 0;
    for (int i = 0; i < n; ++i) played += kindAt((i + 0.5) * step) == BarKind::played;
    return played;
}

TimelineGeometry::BarPaths TimelineGeometry::paths(const QList<Bar>& bars) {
    BarPaths paths;
    for (const Bar& bar : bars) {
        QPainterPath& path = bar.kind == BarKind::outside  ? paths.outside
                             : bar.kind == BarKind::played ? paths.played
                                                           : paths.unplayed;
        path.addPath(continuousRoundedRectPath(bar.rect, kBarCorner));
    }
    return paths;
}

double TimelineGeometry::startHandleValue(std::optional<double> trimStart, double upper, double delta) {
    // Zero is applied last, so the start stays at or above it even if the range is shorter than
    // kMinimumRange. With a trim start of 2, a delta of -3 gives 0.
    return std::max(0.0, std::min(trimStart.value_or(0) + finiteOr(delta, 0), upper - kMinimumRange));
}

double TimelineGeometry::endHandleValue(std::optional<double> trimStart, double upper, double duration, double delta) {
    // The duration wins over the minimum range, so the end never passes the clip.
    return std::min(std::max(upper + finiteOr(delta, 0), trimStart.value_or(0) + kMinimumRange), duration);
}

}  // namespace glimmet
