#pragma once

#include <QList>
#include <QPainterPath>
#include <QRectF>

#include <optional>

namespace glimmet {

// The geometry of the timeline strip's track, in points from the leading edge of the track: the strip of
// width W starts 8 points in and maps 0...D seconds onto 0...W. Sizes of 0 and odd values never divide by
// zero: W is at least 1, D at least 0.001.
struct TimelineGeometry {
    static constexpr double kInset = 8;
    static constexpr double kStripTop = 6;
    static constexpr double kStripHeight = 28;
    static constexpr double kHandleWidth = 16;
    static constexpr double kHandleHeight = 40;
    // The least distance between the trim bounds, in seconds.
    static constexpr double kMinimumRange = 0.1;
    // Closer than this to a handle the playhead hides.
    static constexpr double kPlayheadClearance = 6;

    TimelineGeometry(double trackWidth, double duration, double lower, double upper, double position);

    double W = 1;
    double D = 0.001;
    double lowerX = 0;
    double upperX = 0;
    double playX = 0;

    double x(double seconds) const { return W * seconds / D; }
    // The time under a point of the track, unclamped (the editor clamps).
    double time(double trackX) const { return (trackX - kInset) / W * D; }
    // How far both handles move outward so their hit areas just touch instead of overlapping.
    double handleGap() const;
    // Leading edges of the start and end handles' hit areas.
    double startHandleX() const { return lowerX - handleGap(); }
    double endHandleX() const { return upperX + handleGap(); }
    bool playheadVisible() const;

    enum class BarKind { outside, played, unplayed };
    struct Bar {
        QRectF rect;
        BarKind kind;
        bool operator==(const Bar&) const = default;
    };
    // About one bar per 4 points, each the loudest peak of its share of the waveform; in a track `height` high.
    QList<Bar> bars(const QList<float>& waveform, double height) const;
    // How many of the bars show as played: they change colour as the playhead passes, even by less than
    // a pixel.
    int playedBars() const;
    static int barCount(double W);
    static float peak(const QList<float>& waveform, int bar, int count);

    struct BarPaths {
        QPainterPath outside;
        QPainterPath played;
        QPainterPath unplayed;
    };
    static BarPaths paths(const QList<Bar>& bars);

    // A handle's value from the committed bounds plus the whole translation since its drag began, kept
    // 0.1 s from the other bound and inside the clip.
    static double startHandleValue(std::optional<double> trimStart, double upper, double delta);
    static double endHandleValue(std::optional<double> trimStart, double upper, double duration, double delta);

private:
    // The kind of the bar centred `cx` along the track.
    BarKind kindAt(double cx) const;
};

}  // namespace glimmet
