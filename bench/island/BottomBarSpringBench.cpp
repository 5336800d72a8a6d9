#include "PaintTiming.h"
#include "kit/KitFont.h"
#include "platform/BarSpringState.h"
#include "studio/StudioHarness.h"
#include "support/SteppedAnimator.h"
#include "workspace/CaptureStackDock.h"
#include "workspace/SpringBottomBar.h"
#include "workspace/Workspace.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace glimmet;
using glimmet::bench::percentile;
using glimmet::bench::threadMilliseconds;

namespace {

// The editor on a portrait thought of six captures, so the dock unfolds in its own band above the footer.
struct Editor {
    test::SteppedAnimator animator{false};
    StudioHarness h;
    std::unique_ptr<Workspace> workspace;

    Editor() {
        h.studio->setScreenVisibleSize({1728, 1079});
        QUuid id;
        for (int i = 0; i < 6; ++i) {
            const QString file = h.png(QStringLiteral("p%1.png").arg(i), {300, 640});
            id = i == 0 ? h.shelf().add(file, std::nullopt, ThoughtBucket::draft)
                        : (h.shelf().add(file, id, ThoughtBucket::draft), id);
        }
        h.studio->show();
        h.studio->open(id, false, 0);
        workspace = std::make_unique<Workspace>(*h.studio);
        workspace->resize(workspace->layout().size.toSize());
        workspace->show();
        QCoreApplication::sendPostedEvents();
    }
    SpringBottomBar* bar() const { return static_cast<SpringBottomBar*>(workspace->bottomBar()); }
};

// One step of the shell's dock spring: the extent swinging between folded and the 78-point band, most
// frames mid-way, where the dock fades and scales.
double springExtent(int frame) {
    const double t = (frame % 40) / 40.0;
    return 39 + 39 * std::cos(t * 2 * M_PI);
}

void BM_BottomBarSpringFrame(benchmark::State& state) {
    Editor editor;
    BarSpringState& springs = editor.h.studio->barSprings();
    SpringBottomBar* bar = editor.bar();
    std::vector<double> frames, rebuilds, paints;
    QImage canvas(bar->size(), QImage::Format_ARGB32_Premultiplied);
    springs.setDock(39);
    if (!bar->dock() || !bar->dock()->isVisible() || bar->metrics().progress != 0.5) {
        state.SkipWithError("the dock is not unfolding");
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        const double start = threadMilliseconds();
        springs.setDock(springExtent(frame++));
        const double took = threadMilliseconds() - start;
        frames.push_back(took);
        state.SetIterationTime(took / 1000);
        // Apart from the frame: painting the band it left, the fading dock included.
        const double paintStart = threadMilliseconds();
        canvas.fill(Qt::transparent);
        bar->render(&canvas, {}, {}, QWidget::DrawChildren);
        paints.push_back(threadMilliseconds() - paintStart);
        // The reference: the same dock built and laid out afresh, what a frame would cost if it rebuilt it.
        if (frame % 10 == 0) {
            const double before = threadMilliseconds();
            auto* dock =
                new CaptureStackDock(*editor.h.studio, *editor.h.shelf().item(editor.h.studio->selected()), bar);
            dock->setGeometry(bar->dock()->geometry());
            delete dock;
            rebuilds.push_back(threadMilliseconds() - before);
        }
    }
    const double p50 = percentile(frames, 50), p95 = percentile(frames, 95), reference = percentile(rebuilds, 50);
    state.counters["frame_p50_ms"] = p50;
    state.counters["frame_p95_ms"] = p95;
    state.counters["rebuild_p50_ms"] = reference;
    state.counters["paint_p50_ms"] = percentile(paints, 50);
    state.counters["ratio"] = reference > 0 ? p50 / reference : 0;
    state.counters["under_1ms"] = p95 < 1 ? 1 : 0;
}
BENCHMARK(BM_BottomBarSpringFrame)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
