// The main thread's share of saving a still's marks after a stroke: queued on the sidecar writer
// against the same set-aside check and atomic write made in place, for a few taps and for 100,000.
// Both write the same bytes to the same file; the queued side also waits for its write to land, so
// the disk work is the same and only where it runs differs.

#include "BenchmarkMain.h"
#include "store/ClipTimeline.h"
#include "store/SidecarWriter.h"
#include "support/Median.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

using namespace glimmet;

namespace {

ClipTimeline taps(int count) {
    ClipTimeline timeline;
    for (int i = 0; i < count; ++i) timeline.marks.append({{{QPointF((i % 997) / 997.0, (i % 991) / 991.0), 0}}, {}});
    return timeline;
}

void run(benchmark::State& state, int count) {
    QTemporaryDir folder;
    const QString media = folder.filePath(QStringLiteral("a.png"));
    ClipTimeline timeline = taps(count);
    QObject context;
    std::vector<double> queued, inPlace, queuedLanded;
    for (auto _ : state) {
        timeline.marks.append({{{QPointF(0.5, 0.5), 0}}, {}});
        QElapsedTimer timer;
        timer.start();
        const bool setAside = ClipTimeline::setAsideUnreadable(media).ok();
        const bool saved = timeline.save(media).ok();
        inPlace.push_back(timer.nsecsElapsed() / 1e6);
        if (!setAside || !saved) return state.SkipWithError("the sidecar was not saved");

        timeline.marks.append({{{QPointF(0.5, 0.5), 0}}, {}});
        timer.restart();
        SidecarWriter::shared().write(media, timeline, &context, [](Result<void>) {});
        queued.push_back(timer.nsecsElapsed() / 1e6);
        SidecarWriter::shared().finish();
        queuedLanded.push_back(timer.nsecsElapsed() / 1e6);
        QCoreApplication::processEvents();
    }
    state.counters["main_thread_queued_ms"] = median(queued);
    state.counters["main_thread_in_place_ms"] = median(inPlace);
    state.counters["landed_queued_ms"] = median(queuedLanded);
    state.counters["ratio"] = median(queued) / median(inPlace);
}

void BM_StrokeSaveOfAFewTaps(benchmark::State& state) { run(state, 10); }
BENCHMARK(BM_StrokeSaveOfAFewTaps)->Iterations(30)->Unit(benchmark::kMillisecond);

void BM_StrokeSaveOf100000Taps(benchmark::State& state) { run(state, 100000); }
BENCHMARK(BM_StrokeSaveOf100000Taps)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    return runBenchmarks(argc, argv);
}
