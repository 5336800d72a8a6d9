// The main thread's share of saving a recording's timeline after an edit (a trim, a mark, a clear):
// written in place as the editor did, against queued on the sidecar writer as it does now, for a few
// dozen strokes and for a thousand. Both write the same bytes to the same file; the queued side also
// waits for its write to land before the next round, so the disk work is the same and only where it
// runs differs.

#include "BenchmarkMain.h"
#include "StrokeTimeline.h"
#include "store/ClipTimeline.h"
#include "store/SidecarWriter.h"
#include "support/Median.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <vector>

using namespace glimmet;

namespace {

void run(benchmark::State& state, int count) {
    QTemporaryDir folder;
    const QString media = folder.filePath(QStringLiteral("a.mp4"));
    ClipTimeline timeline = strokeTimeline(count);
    timeline.trimStart = 1;
    QObject context;
    std::vector<double> inPlace, queued, queuedLanded;
    for (auto _ : state) {
        timeline.revision = QUuid::createUuid();
        QElapsedTimer timer;
        timer.start();
        const bool saved = timeline.save(media).ok();
        inPlace.push_back(timer.nsecsElapsed() / 1e6);
        if (!saved) return state.SkipWithError("the sidecar was not saved");

        timeline.revision = QUuid::createUuid();
        bool written = false;
        timer.restart();
        SidecarWriter::shared().write(
            media, timeline, &context, [&written](Result<void> result) { written = result.ok(); },
            SidecarWriter::Unreadable::saveOver);
        queued.push_back(timer.nsecsElapsed() / 1e6);
        SidecarWriter::shared().finish();
        queuedLanded.push_back(timer.nsecsElapsed() / 1e6);
        QCoreApplication::processEvents();
        if (!written) return state.SkipWithError("the queued sidecar was not written");
    }
    state.counters["sidecar_kb"] = double(timeline.encode()->size()) / 1024;
    state.counters["main_thread_in_place_ms"] = median(inPlace);
    state.counters["main_thread_queued_ms"] = median(queued);
    state.counters["landed_queued_ms"] = median(queuedLanded);
    state.counters["ratio"] = median(queued) / median(inPlace);
}

void BM_EditSaveOf30Strokes(benchmark::State& state) { run(state, 30); }
BENCHMARK(BM_EditSaveOf30Strokes)->Iterations(30)->Unit(benchmark::kMillisecond);

void BM_EditSaveOf1000Strokes(benchmark::State& state) { run(state, 1000); }
BENCHMARK(BM_EditSaveOf1000Strokes)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    return runBenchmarks(argc, argv);
}
