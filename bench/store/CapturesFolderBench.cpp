#include "platform/Uuid.h"
#include "store/ClipTimeline.h"
#include "store/ThoughtShelf.h"
#include "support/Median.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include <sys/resource.h>
#include <time.h>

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

double cpuSeconds() {
    timespec now = {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// What the finished children (the du runs) have used, user and system.
double childCpuSeconds() {
    rusage use = {};
    ::getrusage(RUSAGE_CHILDREN, &use);
    const auto value = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return value(use.ru_utime) + value(use.ru_stime);
}

// How the walk grows from 5,000 to 10,000 files against how du's grows over the same two folders:
// each iteration times both sizes of ours and of `du -s`, and `du --version` for du's start, the order
// turned about every other iteration so drift favours neither side. From the medians: the growth
// t(10,000) / t(5,000), and the cost of each file past the first 5,000, (t(10,000) − t(5,000)) / 5,000,
// ours and du's. Our time is wall time with every thread of the walk in it; its processor time
// (all threads) at 10,000 files is beside it, as is du's (its start included).
template <typename Work>
void growthAgainstDu(benchmark::State& state, Work work) {
    Folder& small = folder(1000);
    Folder& large = folder(2000);
    constexpr double kExtraFiles = 5000;
    std::vector<double> oursSmall, oursLarge, duSmall, duLarge, start, oursCpu, duCpu;  // processor time at 10,000
    const auto ours = [&](Folder& f, std::vector<double>& into, std::vector<double>* cpuInto) {
        const double cpu = cpuSeconds();
        QElapsedTimer timer;
        timer.start();
        work(f);
        into.push_back(seconds(timer));
        if (cpuInto) cpuInto->push_back(cpuSeconds() - cpu);
    };
    const auto du = [&](const QStringList& arguments, std::vector<double>& into, std::vector<double>* cpuInto) {
        const double cpu = childCpuSeconds();
        const double took = duSeconds(arguments);
        if (took < 0) state.SkipWithError("du failed");
        into.push_back(took);
        if (cpuInto) cpuInto->push_back(childCpuSeconds() - cpu);
    };
    work(small);  // the sidecars once read, as after the app's first sweep
    work(large);
    bool oursFirst = true;
    for (auto _ : state) {
        const auto runOurs = [&] {
            ours(small, oursSmall, nullptr);
            ours(large, oursLarge, &oursCpu);
        };
        const auto runDu = [&] {
            du({QStringLiteral("-s"), small.dir.path()}, duSmall, nullptr);
            du({QStringLiteral("-s"), large.dir.path()}, duLarge, &duCpu);
            du({QStringLiteral("--version")}, start, nullptr);
        };
        if (oursFirst) {
            runOurs();
            runDu();
        } else {
            runDu();
            runOurs();
        }
        oursFirst = !oursFirst;
        state.SetIterationTime(oursSmall.back() + oursLarge.back());
    }
    const double a = median(oursSmall), b = median(oursLarge);
    const double c = median(duSmall), d = median(duLarge), e = median(start);
    state.counters["ms_5000"] = a * 1e3;
    state.counters["ms_10000"] = b * 1e3;
    state.counters["du_ms_5000"] = c * 1e3;
    state.counters["du_ms_10000"] = d * 1e3;
    state.counters["growth"] = b / a;
    state.counters["du_growth"] = d / c;
    state.counters["du_walk_growth"] = (d - e) / std::max(c - e, 1e-9);
    state.counters["us_per_file"] = (b - a) * 1e6 / kExtraFiles;
    state.counters["du_us_per_file"] = (d - c) * 1e6 / kExtraFiles;
    state.counters["per_file_ratio"] = (b - a) / std::max(d - c, 1e-9);
    state.counters["ratio_5000"] = a / c;
    state.counters["ratio_10000"] = b / d;
    state.counters["cpu_ms_10000"] = median(oursCpu) * 1e3;
    state.counters["du_cpu_ms_10000"] = median(duCpu) * 1e3;
}

void BM_StorageSummaryGrowth(benchmark::State& state) {
    growthAgainstDu(state,
                    [](Folder& f) { benchmark::DoNotOptimize(BenchShelf::measureStorage(f.dir.path(), f.thoughts)); });
}
BENCHMARK(BM_StorageSummaryGrowth)->Iterations(31)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SweepGrowth(benchmark::State& state) {
    growthAgainstDu(state, [](Folder& f) {
        CleanupResult result;
        ThoughtShelf::sweepExpiredFiles(f.dir.path(), {}, f.thoughts, {}, {}, CaptureRetention::forever, f.now, false,
                                        result, nullptr);
        benchmark::DoNotOptimize(result);
    });
}
BENCHMARK(BM_SweepGrowth)->Iterations(31)->UseManualTime()->Unit(benchmark::kMillisecond);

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
