// Reading and composing a long sidecar: 100,000 holds and 10,000 narration takes against the same
// work on 1,000 of each, timed in turn in the same run. The time per entry stays flat when the load
// grows with the entries, so the ratio of the two is the figure to watch (1 is linear).

#include "BenchmarkMain.h"
#include "editing/ClipPlayback.h"
#include "support/FfmpegRun.h"
#include "support/Median.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

using namespace glimmet;

namespace {

// A 10 s recording and a short voice take, copied to as many take files as asked.
struct Capture {
    QTemporaryDir folder;
    QString movie = folder.filePath(QStringLiteral("rec.mp4"));
    QString error;

    Capture() {
        error = runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=30", "-t", "10", "-pix_fmt", "yuv420p",
                           "-c:v", "libx264", "-preset", "ultrafast", movie});
        if (error.isEmpty())
            error = runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=220:sample_rate=48000:duration=0.05", "-ac", "1",
                               "-c:a", "pcm_s16le", folder.filePath(QStringLiteral("take.wav"))});
    }

    QString takeName(int i) const { return QStringLiteral("rec-voice-%1.wav").arg(i, 6, 10, QLatin1Char('0')); }

    void makeTakes(int count) const {
        for (int i = 0; i < count; ++i) {
            const QString name = folder.filePath(takeName(i));
            if (!QFile::exists(name)) QFile::copy(folder.filePath(QStringLiteral("take.wav")), name);
        }
    }

    // Holds anywhere on the clip, as many strokes over a long session leave them, and takes in order.
    QByteArray sidecar(int holds, int voices) const {
        ClipTimeline t;
        std::mt19937 random(holds + voices);
        std::uniform_real_distribution<double> anywhere(0, 10);
        if (holds > 0) {
            t.holds = QList<ClipTimeline::Hold>{};
            for (int i = 0; i < holds; ++i) t.holds->append({anywhere(random), 0.05 + 0.001 * (i % 7)});
        }
        for (int i = 0; i < voices; ++i) t.voice.append({0.0009 * i, takeName(i)});
        return t.encode().value();
    }
};

double loadSeconds(const Capture& capture, const QByteArray& sidecar, bool& ok) {
    QFile file(capture.folder.filePath(QStringLiteral("rec.json")));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(sidecar);
    file.close();
    QElapsedTimer timer;
    timer.start();
    const Result<ClipPlayback> clip = ClipPlayback::load(capture.movie, true);
    const double seconds = timer.nsecsElapsed() / 1e9;
    ok = clip.ok() && !clip->warning;
    return seconds;
}

void run(benchmark::State& state, int small, int large, bool holds) {
    Capture capture;
    if (!capture.error.isEmpty()) {
        state.SkipWithError(qPrintable(capture.error));
        return;
    }
    if (!holds) capture.makeTakes(large);
    const QByteArray few = holds ? capture.sidecar(small, 0) : capture.sidecar(0, small);
    const QByteArray many = holds ? capture.sidecar(large, 0) : capture.sidecar(0, large);
    std::vector<double> perFew, perMany;
    for (auto _ : state) {
        bool ok = false;
        perFew.push_back(loadSeconds(capture, few, ok) / small);
        if (ok) perMany.push_back(loadSeconds(capture, many, ok) / large);
        if (!ok) {
            state.SkipWithError("the clip did not compose");
            return;
        }
    }
    state.counters["per_entry_at_1000_us"] = median(perFew) * 1e6;
    state.counters["per_entry_at_large_us"] = median(perMany) * 1e6;
    state.counters["ratio"] = median(perMany) / median(perFew);
}

// Reading the sidecar, then the live-duration, freeze and hold edits, for 100,000 holds against 1,000.
void BM_HoldsLoadPerEntry(benchmark::State& state) { run(state, 1000, 100000, true); }
BENCHMARK(BM_HoldsLoadPerEntry)->Iterations(3)->Unit(benchmark::kMillisecond);

// Placing 10,000 narration takes, each its own file, against 1,000.
void BM_VoicesLoadPerEntry(benchmark::State& state) { run(state, 1000, 10000, false); }
BENCHMARK(BM_VoicesLoadPerEntry)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    return runBenchmarks(argc, argv);
}
