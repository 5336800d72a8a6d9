// Burning the taps of a marked still into its copy on a 5792×5792 picture, 4 and 5,000 of them, against
// the same marks stroked in the same style straight over a copy of the same picture by one painter,
// timed in turn in the same run. The pixels of both are compared.

#include "sharing/MarkedMedia.h"
#include "store/MarkStyle.h"
#include "support/Median.h"
#include "support/StillMark.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <limits>
#include <random>
#include <vector>

using namespace glimmet;

namespace {

void BM_MarkedStillOnALargePicture(benchmark::State& state) {
    constexpr int kSide = 5792;
    const int taps = int(state.range(0));
    QList<ClipTimeline::Mark> marks;
    std::mt19937 random(5);
    std::uniform_real_distribution<double> anywhere(0, 1);
    for (int i = 0; i < taps; ++i) marks.append(stillMark({{anywhere(random), anywhere(random)}}));
    QImage picture(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < kSide; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < kSide; ++x) line[x] = qRgb(x % 256, y % 256, 128);
    }
    std::vector<double> ours, reference;
    for (auto _ : state) {
        QImage burned = picture.copy();
        QElapsedTimer timer;
        timer.start();
        const bool drawn = MarkedMedia::burn(burned, marks);
        ours.push_back(timer.nsecsElapsed() / 1e9);

        QImage straight = picture.copy();
        timer.restart();
        {
            QPainter painter(&straight);
            MarkStyle(QRectF(0, 0, kSide, kSide)).paint(painter, marks, std::numeric_limits<double>::max());
        }
        reference.push_back(timer.nsecsElapsed() / 1e9);
        if (!drawn || burned != straight) {
            state.SkipWithError("the pictures differ");
            return;
        }
    }
    state.counters["ours_median_s"] = median(ours);
    state.counters["one_painter_median_s"] = median(reference);
    state.counters["ours_per_tap_ms"] = median(ours) / taps * 1e3;
    state.counters["ratio"] = median(ours) / median(reference);
}
BENCHMARK(BM_MarkedStillOnALargePicture)->Arg(4)->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkedStillOnALargePicture)->Arg(5000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
