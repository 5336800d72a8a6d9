#include "PaintTiming.h"
#include "kit/KitFont.h"
#include "platform/BarSpringState.h"
#include "studio/StudioHarness.h"
#include "support/SteppedAnimator.h"
#include "workspace/MoreMenu.h"
#include "workspace/SpringHeaderBar.h"
#include "workspace/StandardHeader.h"
#include "workspace/Workspace.h"

#include <QImage>
#include <QLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace glimmet;
using glimmet::bench::percentile;
using glimmet::bench::threadMilliseconds;

namespace {

// The live stage over USB with a full header row: dot, title, Pair, Shelf with its badge, More, Hide.
struct Header {
    test::SteppedAnimator animator{false};
    StudioHarness h;
    std::unique_ptr<Workspace> workspace;

    Header() {
        h.studio->setScreenVisibleSize({1728, 1079});
        h.shelf().add(h.png(QStringLiteral("a.png")), std::nullopt, ThoughtBucket::shelf);
        h.usb->attach({UsbDevice{QStringLiteral("usb-1"), QStringLiteral("Ada’s iPhone")}});
        h.usb->picture.markDirectStreamActive(QSize(1179, 2556));
        workspace = std::make_unique<Workspace>(*h.studio);
        workspace->resize(980, 840);
        workspace->show();
        QCoreApplication::sendPostedEvents();
    }
    SpringHeaderBar* bar() const { return static_cast<SpringHeaderBar*>(workspace->header()); }
};

// One spring step of the shell: the header height of a 0.3 s spring from 58 down towards 12 and back.
double springHeight(int frame) {
    const double t = (frame % 36) / 36.0;
    return 12.5 + 45.5 * (0.5 + 0.5 * std::cos(t * 2 * M_PI));
}

void BM_HeaderSpringFrame(benchmark::State& state) {
    Header header;
    BarSpringState& springs = header.h.studio->barSprings();
    MoreMenu* menu = header.bar()->findChild<MoreMenu*>();
    std::vector<double> frames, rebuilds, paints;
    QImage canvas(980, 58, QImage::Format_ARGB32_Premultiplied);
    int frame = 0;
    for (auto _ : state) {
        const double start = threadMilliseconds();
        springs.setHeader(springHeight(frame++));
        const double took = threadMilliseconds() - start;
        frames.push_back(took);
        state.SetIterationTime(took / 1000);
        // Apart from the frame: painting the strip it left, faded rows included.
        const double paintStart = threadMilliseconds();
        canvas.fill(Qt::transparent);
        header.bar()->render(&canvas, {}, {}, QWidget::DrawChildren);
        paints.push_back(threadMilliseconds() - paintStart);
        // The reference: building and laying out the row once, what a frame would cost if it rebuilt it.
        if (frame % 10 == 0) {
            const double before = threadMilliseconds();
            auto* row = new StandardHeader(*header.workspace, menu, header.bar());
            row->resize(980, 58);
            row->layout()->activate();
            delete row;
            rebuilds.push_back(threadMilliseconds() - before);
        }
    }
    const double p95 = percentile(frames, 95), reference = percentile(rebuilds, 50);
    state.counters["frame_p50_ms"] = percentile(frames, 50);
    state.counters["frame_p95_ms"] = p95;
    state.counters["rebuild_p50_ms"] = reference;
    state.counters["paint_p50_ms"] = percentile(paints, 50);
    state.counters["ratio"] = reference > 0 ? percentile(frames, 50) / reference : 0;
    state.counters["under_0_5ms"] = p95 < 0.5 ? 1 : 0;
}
BENCHMARK(BM_HeaderSpringFrame)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
