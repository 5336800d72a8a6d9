#include "platform/Uuid.h"
#include "store/ClipTimeline.h"
#include "store/ThoughtShelf.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>

using namespace glimmet;

namespace {

// A store exposing its measuring, which the app only reaches through calculateStorage().
class BenchShelf : public ThoughtShelf {
public:
    using ThoughtShelf::measureStorage;
};

void writeFile(const QString& path, qint64 size) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray(size, 'x'));
}

// Five files a thought: for 1,000 thoughts, one capture each with its sidecar, still-frame movie and a
// narration take, 500 orphans younger than the orphan age, 250 renders and 250 files in 50 export
// folders; 5,000 files, a fifth of them sidecars.
struct Folder {
    QTemporaryDir dir;
    QList<Thought> thoughts;
    Date now = Date::now();

    explicit Folder(int count) {
        const QString root = dir.path();
        QDir(root).mkpath(QStringLiteral("Rendered"));
        for (int i = 0; i < count; ++i) {
            Thought t;
            const QString base = QStringLiteral("capture-%1").arg(i, 4, 10, QLatin1Char('0'));
            const QString media = base + QStringLiteral(".png");
            const QString take = base + QStringLiteral("-voice-1.wav");
            t.files = {media};
            t.bucket = i % 4 == 0 ? ThoughtBucket::shared : ThoughtBucket::shelf;
            writeFile(root + u'/' + media, 4096);
            writeFile(root + u'/' + media + QStringLiteral(".mp4"), 8192);
            writeFile(root + u'/' + take, 2048);
            QFile sidecar(root + u'/' + base + QStringLiteral(".json"));
            sidecar.open(QIODevice::WriteOnly);
            sidecar.write("{\"marks\":[],\"voice\":[{\"start\":0,\"file\":\"" + take.toUtf8() + "\"}]}");
            sidecar.close();
            if (i < count / 4) writeFile(root + QStringLiteral("/Rendered/") + media + QStringLiteral("-R.mp4"), 1024);
            thoughts.append(t);
        }
        for (int i = 0; i < count / 2; ++i) writeFile(root + QStringLiteral("/young-%1.tmp").arg(i), 512);
        for (int i = 0; i < count / 20; ++i) {
            const QString folder = root + QStringLiteral("/Shared/") + uuidText(QUuid::createUuid());
            QDir().mkpath(folder);
            for (int copy = 0; copy < 5; ++copy) writeFile(folder + QStringLiteral("/copy-%1.png").arg(copy), 1024);
        }
    }
};

Folder& folder(int thoughts) {
    static std::map<int, std::unique_ptr<Folder>> folders;
    auto& f = folders[thoughts];
    if (!f) f = std::make_unique<Folder>(thoughts);
    return *f;
}

double seconds(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e9; }

// `du` over the same folder, the reference every run times beside its own work; `du --version` is
// what starting the command alone costs.
double duSeconds(const QStringList& arguments) {
    QElapsedTimer timer;
    timer.start();
    QProcess du;
    du.start(QStringLiteral("du"), arguments);
    if (!du.waitForFinished(60000) || du.exitStatus() != QProcess::NormalExit || du.exitCode() != 0) return -1;
    return seconds(timer);
}

template <typename Work>
void againstDu(benchmark::State& state, Work work) {
    Folder& f = folder(int(state.range(0)) / 5);
    double ours = 0, du = 0, start = 0;
    work(f);  // the sidecars once read, as after the app's first sweep
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        work(f);
        const double step = seconds(timer);
        ours += step;
        state.SetIterationTime(step);
        const double reference = duSeconds({QStringLiteral("-s"), f.dir.path()});
        const double spawn = duSeconds({QStringLiteral("--version")});
        if (reference < 0 || spawn < 0) state.SkipWithError("du failed");
        du += reference;
        start += spawn;
    }
    state.counters["du_ms"] = du * 1e3 / double(state.iterations());
    state.counters["ratio"] = ours / du;
    // Against du's walk alone, its start left out.
    state.counters["ratio_walk"] = ours / std::max(du - start, 1e-9);
}

// Nothing is old enough to go, so every run walks the same files and deletes nothing.
void BM_SweepCaptures(benchmark::State& state) {
    againstDu(state, [](Folder& f) {
        CleanupResult result;
        ThoughtShelf::sweepExpiredFiles(f.dir.path(), {}, f.thoughts, {}, {}, CaptureRetention::forever, f.now, false,
                                        result, nullptr);
        benchmark::DoNotOptimize(result);
    });
}
BENCHMARK(BM_SweepCaptures)->Arg(5000)->Arg(10000)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_StorageSummary(benchmark::State& state) {
    againstDu(state, [](Folder& f) {
        auto summary = BenchShelf::measureStorage(f.dir.path(), f.thoughts);
        benchmark::DoNotOptimize(summary);
    });
}
BENCHMARK(BM_StorageSummary)->Arg(5000)->Arg(10000)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

// How the summary's walk grows from 5,000 to 10,000 files against how du's grows over the same two
// folders, both timed in this run; du's walk is told apart from its start.
void BM_StorageSummaryGrowth(benchmark::State& state) {
    Folder& small = folder(1000);
    Folder& large = folder(2000);
    const auto ours = [](Folder& f) {
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(BenchShelf::measureStorage(f.dir.path(), f.thoughts));
        return seconds(timer);
    };
    ours(small);
    ours(large);
    double oursSmall = 0, oursLarge = 0, duSmall = 0, duLarge = 0, start = 0;
    for (auto _ : state) {
        const double a = ours(small);
        const double b = ours(large);
        oursSmall += a;
        oursLarge += b;
        state.SetIterationTime(a + b);
        const double c = duSeconds({QStringLiteral("-s"), small.dir.path()});
        const double d = duSeconds({QStringLiteral("-s"), large.dir.path()});
        const double e = duSeconds({QStringLiteral("--version")});
        if (c < 0 || d < 0 || e < 0) state.SkipWithError("du failed");
        duSmall += c;
        duLarge += d;
        start += e;
    }
    state.counters["growth"] = oursLarge / oursSmall;
    state.counters["du_growth"] = duLarge / duSmall;
    state.counters["du_walk_growth"] = (duLarge - start) / std::max(duSmall - start, 1e-9);
    state.counters["ratio_5000"] = oursSmall / duSmall;
    state.counters["ratio_10000"] = oursLarge / duLarge;
}
BENCHMARK(BM_StorageSummaryGrowth)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

// Badges of every capture after one sidecar save, against reading every badge from scratch (what
// one save used to cost).
void BM_BadgesAfterOneSave(benchmark::State& state) {
    Folder& f = folder(int(state.range(0)));
    const QString root = f.dir.path();
    ThoughtShelf shelf(root);
    const auto badgeAll = [&](const ThoughtShelf& s) {
        int marked = 0;
        for (const Thought& t : f.thoughts) marked += s.badges(t).hasVoice;
        return marked;
    };
    badgeAll(shelf);
    const QString saved = root + u'/' + f.thoughts.first().files.first();
    const ClipTimeline timeline = *ClipTimeline::load(saved);
    double ours = 0, reference = 0;
    for (auto _ : state) {
        if (!timeline.save(saved)) state.SkipWithError("no save");
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(badgeAll(shelf));
        const double step = seconds(timer);
        ours += step;
        state.SetIterationTime(step);
        ThoughtShelf cold(root);
        timer.restart();
        benchmark::DoNotOptimize(badgeAll(cold));
        reference += seconds(timer);
    }
    state.counters["ref_ms"] = reference * 1e3 / double(state.iterations());
    state.counters["ratio"] = ours / reference;
}
BENCHMARK(BM_BadgesAfterOneSave)->Arg(1000)->Arg(5000)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
