// The ink overlay of a marked movie at a 5792×5792 picture, redrawn as each of many short taps shows,
// against the same overlays made by clearing and reading the whole picture, timed tap by tap in turn.

#include "sharing/InkOverlayCache.h"
#include "sharing/MarkedMedia.h"
#include "support/Median.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

using namespace glimmet;

namespace {

void BM_InkOverlayPerTapOnALargePicture(benchmark::State& state) {
    constexpr int kSide = 5792;
    const int taps = int(state.range(0));
    QList<ClipTimeline::Mark> marks;
    std::mt19937 random(3);
    std::uniform_real_distribution<double> anywhere(0.05, 0.95);
    // One tap at a time: each shows for a tenth of a second.
    for (int i = 0; i < taps; ++i)
        marks.append(ClipTimeline::Mark{{{{anywhere(random), anywhere(random)}, i * 0.2}}, i * 0.2 + 0.1});
    QImage whole(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> ours, reference;
    for (auto _ : state) {
        InkOverlayCache cache(marks);
        for (int i = 0; i < taps; ++i) {
            const double t = i * 0.2 + 0.05;
            QElapsedTimer timer;
            timer.start();
            const auto overlay = cache.overlay(t, kSide, kSide);
            ours.push_back(timer.nsecsElapsed() / 1e9);
            timer.restart();
            whole.fill(Qt::transparent);
            {
                QPainter painter(&whole);
                MarkedMedia::draw(marks, t, painter);
            }
            const auto read = YuvInkOverlay::of(whole, {});
            reference.push_back(timer.nsecsElapsed() / 1e9);
            if (!overlay || !read || overlay->area() != read->area()) {
                state.SkipWithError("the overlays differ");
                return;
            }
        }
    }
    state.counters["ours_per_tap_ms"] = median(ours) * 1e3;
    state.counters["whole_picture_per_tap_ms"] = median(reference) * 1e3;
    state.counters["ratio"] = median(ours) / median(reference);
}
BENCHMARK(BM_InkOverlayPerTapOnALargePicture)->Arg(4)->Arg(40)->Arg(60)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
