// The main thread's share of a gallery page's first badges: 18 recordings whose sidecars hold 100
// strokes each (about 330 KB), and one recording of 1,000 strokes, asked for by a store that has read
// none of them yet. Read at once, as the views asked before, against read on the pool as they ask now;
// the pool side waits for every read to land before the next round, so both read the same files.

#include "BenchmarkMain.h"
#include "StrokeTimeline.h"
#include "store/ClipTimeline.h"
#include "store/ThoughtShelf.h"
#include "support/Median.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

using namespace glimmet;

namespace {

// Asks for every thought's badges; gives the milliseconds it took and how many show marks.
double ask(const ThoughtShelf& shelf, ThoughtShelf::BadgeRead read, int& marked) {
    QElapsedTimer timer;
    timer.start();
    marked = 0;
    for (const Thought& thought : shelf.thoughts()) marked += shelf.badges(thought, read).hasMarks;
    return timer.nsecsElapsed() / 1e6;
}

void run(benchmark::State& state, int thoughts, int strokeCount) {
    QTemporaryDir folder;
    {
        ThoughtShelf shelf(folder.path(), nullptr, ThoughtShelf::Opening::whenFirstUsed);
        const ClipTimeline timeline = strokeTimeline(strokeCount);
        for (int i = 0; i < thoughts; ++i) {
            const QString media = folder.filePath(QStringLiteral("r%1.mp4").arg(i));
            QFile file(media);
            if (!file.open(QIODevice::WriteOnly) || !timeline.save(media)) return state.SkipWithError("no sidecar");
            shelf.add(media, std::nullopt, ThoughtBucket::shelf);
        }
        shelf.waitForWrites();
    }
    std::vector<double> atOnce, inBackground, landed;
    for (auto _ : state) {
        int marked = 0;
        {
            ThoughtShelf shelf(folder.path(), nullptr, ThoughtShelf::Opening::whenFirstUsed);
            shelf.thoughts();
            atOnce.push_back(ask(shelf, ThoughtShelf::BadgeRead::atOnce, marked));
        }
        if (marked != thoughts) return state.SkipWithError("the badges read at once are wrong");
        ThoughtShelf shelf(folder.path(), nullptr, ThoughtShelf::Opening::whenFirstUsed);
        shelf.thoughts();
        QElapsedTimer timer;
        timer.start();
        inBackground.push_back(ask(shelf, ThoughtShelf::BadgeRead::inBackground, marked));
        while (ask(shelf, ThoughtShelf::BadgeRead::inBackground, marked), marked != thoughts)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        landed.push_back(timer.nsecsElapsed() / 1e6);
    }
    state.counters["main_thread_at_once_ms"] = median(atOnce);
    state.counters["main_thread_in_background_ms"] = median(inBackground);
    state.counters["landed_in_background_ms"] = median(landed);
    state.counters["ratio"] = median(inBackground) / median(atOnce);
}

void BM_BadgesOfAPageOf18RecordingsOf100Strokes(benchmark::State& state) { run(state, 18, 100); }
BENCHMARK(BM_BadgesOfAPageOf18RecordingsOf100Strokes)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_BadgesOfOneRecordingOf1000Strokes(benchmark::State& state) { run(state, 1, 1000); }
BENCHMARK(BM_BadgesOfOneRecordingOf1000Strokes)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    return runBenchmarks(argc, argv);
}
