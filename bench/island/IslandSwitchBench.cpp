/*
 * Times how long the island takes to repaint while it changes pages, against the same number of
 * paints once it has settled. Each iteration makes five page changes, steps 30 frames after each,
 * and reports the summed paint time of those 150 frames as its manual time. The resting paints
 * follow in the same iteration but stay out of that time, serving only the percentile counters and
 * their ratio.
 */
#include "BenchmarkMain.h"
#include "PaintTiming.h"
#include "kit/KitFont.h"
#include "studio/StudioHarness.h"
#include "support/SteppedAnimator.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

using namespace glimmet;
using glimmet::bench::percentile;
using glimmet::bench::threadMilliseconds;

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kFramesPerSwitch = 30;

// The island at 980 × 840 with its animations stepped by hand, one paint per 60 Hz frame.
struct Island {
    test::SteppedAnimator animator{false};
    StudioHarness h;
    QUuid shot;
    // Declared after the harness so that it is destroyed first, while the studio it was built on
    // still exists.
    std::unique_ptr<Workspace> workspace;
    QImage canvas{980, 840, QImage::Format_ARGB32_Premultiplied};

    Island() {
        h.studio->setScreenVisibleSize({1728, 1079});
        shot = h.shelf().add(h.png(QStringLiteral("wide.png"), {2556, 1179}), std::nullopt, ThoughtBucket::shelf);
        workspace = std::make_unique<Workspace>(*h.studio);
        workspace->resize(980, 840);
        workspace->show();
    }

    // Steps the frames after a change and times each paint, in milliseconds.
    void frames(std::vector<double>& paints) {
        for (int i = 0; i < kFramesPerSwitch; ++i) {
            // Stepped before the timer starts, so a sample holds only the clearing and the
            // drawing.
            animator.clock()->advance(kFrame);
            const double start = threadMilliseconds();
            canvas.fill(Qt::transparent);
            workspace->render(&canvas, {}, {}, QWidget::DrawChildren);
            paints.push_back(threadMilliseconds() - start);
        }
    }

    void switches(std::vector<double>& paints) {
        h.studio->home();
        frames(paints);
        h.studio->browse(Page::shelf);
        frames(paints);
        h.studio->open(shot, true, 0);
        frames(paints);
        h.studio->setPage(Page::pill);
        frames(paints);
        h.studio->setPage(Page::home);
        frames(paints);
    }

    // The reference: the same number of paints of the island at rest.
    void atRest(std::vector<double>& paints) {
        // Five rounds match the five changes in switches(), giving 150 samples each; a change
        // added there needs a round here.
        for (int i = 0; i < 5; ++i) frames(paints);
    }
};

void BM_IslandSwitchPaint(benchmark::State& state) {
    Island island;
    std::vector<double> switching, resting;
    for (auto _ : state) {
        std::vector<double> run;
        island.switches(run);
        double total = 0;
        for (double ms : run) total += ms;
        state.SetIterationTime(total / 1000);
        switching.insert(switching.end(), run.begin(), run.end());
        island.atRest(resting);
    }
    // Twenty iterations give 3000 samples a side, so the 95th percentile is sorted sample 2850.
    const double p95 = percentile(switching, 95), reference = percentile(resting, 95);
    state.counters["paint_p50_ms"] = percentile(switching, 50);
    state.counters["paint_p95_ms"] = p95;
    state.counters["rest_p50_ms"] = percentile(resting, 50);
    state.counters["rest_p95_ms"] = reference;
    state.counters["ratio"] = reference > 0 ? p95 / reference : 0;
    state.counters["under_8ms"] = p95 < 8 ? 1 : 0;
}
BENCHMARK(BM_IslandSwitchPaint)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Has to be set before the application is constructed, which is when Qt picks its platform; a
    // value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    KitFont::ensureLoaded();
    return runBenchmarks(argc, argv);
}
