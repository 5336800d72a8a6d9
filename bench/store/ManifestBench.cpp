#include "BenchmarkMain.h"
#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"
#include "store/Manifest.h"
#include "store/ThoughtShelf.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

using namespace glimmet;

namespace {

QList<Thought> manyThoughts(int count) {
    QList<Thought> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        Thought t;
        t.note = QStringLiteral("Note number %1 about the checkout screen").arg(i);
        for (int f = 0; f < 3; ++f)
            t.files.append(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + ".png");
        t.bucket = i % 3 ? ThoughtBucket::shelf : ThoughtBucket::shared;
        if (t.bucket == ThoughtBucket::shared) t.sharedAt = Date::now();
        list.append(t);
    }
    return list;
}

class BenchShelf : public ThoughtShelf {
public:
    using ThoughtShelf::persist;
    using ThoughtShelf::setThoughts;
    using ThoughtShelf::ThoughtShelf;
};

// A store of that many thoughts in a folder of its own.
struct Store {
    explicit Store(int count) : shelf(dir.path()) { shelf.setThoughts(manyThoughts(count)); }
    QString file(const char* name) const { return dir.path() + u'/' + QLatin1String(name); }

    QTemporaryDir dir;
    BenchShelf shelf;
};

double seconds(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e9; }

// What opening a store costs the main thread: the constructor, then each turn of the event loop until
// the list is in (the hand-over among them), against the same open done whole on the main thread
// (file read, decode, indexes), and the bare parse of the file into a JSON document.
void BM_OpenStoreMainThread(benchmark::State& state) {
    QTemporaryDir dir;
    const QString manifest = dir.path() + QStringLiteral("/Shelf.json");
    const QByteArray bytes = encodeManifest(manyThoughts(int(state.range(0))));
    if (!writeFileAtomically(manifest, bytes)) state.SkipWithError("no manifest");
    double worst = 0, steps = 0, latency = 0, whole = 0, parse = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto shelf = std::make_unique<ThoughtShelf>(dir.path());
        double slowest = seconds(timer);
        double total = slowest;
        QElapsedTimer since;
        since.start();
        while (!shelf->isOpen()) {
            // The main thread is free meanwhile.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            timer.restart();
            QCoreApplication::processEvents();
            const double step = seconds(timer);
            slowest = std::max(slowest, step);
            total += step;
        }
        latency += seconds(since);
        benchmark::DoNotOptimize(shelf->thoughts().size());
        state.SetIterationTime(slowest);
        worst = std::max(worst, slowest);
        steps += total;
        shelf.reset();

        timer.restart();
        {
            ThoughtShelf onMainThread(dir.path(), nullptr, ThoughtShelf::Opening::whenFirstUsed);
            onMainThread.waitForOpen();
            benchmark::DoNotOptimize(onMainThread.thoughts().size());
            whole += seconds(timer);
        }
        timer.restart();
        const QJsonDocument document = QJsonDocument::fromJson(readRegularFile(manifest, 1LL << 30).bytes);
        benchmark::DoNotOptimize(document.isArray());
        parse += seconds(timer);
    }
    const double n = double(state.iterations());
    state.counters["bytes"] = double(bytes.size());
    state.counters["worst_ms"] = worst * 1e3;
    state.counters["main_ms"] = steps * 1e3 / n;
    state.counters["open_ms"] = latency * 1e3 / n;
    state.counters["ref_ms"] = whole * 1e3 / n;
    state.counters["parse_ms"] = parse * 1e3 / n;
    state.counters["ratio"] = steps / whole;
}
BENCHMARK(BM_OpenStoreMainThread)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(30000)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The real write (encode, atomic write, flushed, on the writer's thread) against the atomic write of
// the same bytes already encoded.
void BM_WriteManifest(benchmark::State& state) {
    Store store(int(state.range(0)));
    BenchShelf& shelf = store.shelf;
    const QByteArray bytes = encodeManifest(shelf.thoughts());
    double ours = 0, reference = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        shelf.persist();
        shelf.waitForWrites();
        ours += seconds(timer);
        state.SetIterationTime(seconds(timer));
        timer.restart();
        benchmark::DoNotOptimize(writeFileAtomically(store.file("copy.json"), bytes).ok());
        reference += seconds(timer);
    }
    state.counters["ref_ms"] = reference * 1e3 / double(state.iterations());
    state.counters["ratio"] = ours / reference;
}
BENCHMARK(BM_WriteManifest)->Arg(1000)->Arg(10000)->Arg(30000)->UseManualTime()->Unit(benchmark::kMillisecond);

// What a note edit costs the main thread (the edit, the indexes, starting the write) against what
// the same edit cost when the main thread encoded and wrote the manifest itself.
void BM_NoteEditMainThread(benchmark::State& state) {
    Store store(int(state.range(0)));
    BenchShelf& shelf = store.shelf;
    const QUuid id = shelf.thoughts().at(shelf.thoughts().size() / 2).id;
    double mainThread = 0, reference = 0, worst = 0;
    int edit = 0;
    for (auto _ : state) {
        const QString note = QStringLiteral("edit %1").arg(++edit);
        QElapsedTimer timer;
        timer.start();
        shelf.editNote(id, note);
        shelf.flushPendingPersist();
        const double step = seconds(timer);
        mainThread += step;
        worst = std::max(worst, step);
        state.SetIterationTime(step);

        // Outside the timing: the write itself, then the old way of the same edit.
        shelf.waitForWrites();
        QCoreApplication::processEvents();
        timer.restart();
        QList<Thought> thoughts = shelf.thoughts();
        thoughts[thoughts.size() / 2].note = note + u'!';
        benchmark::DoNotOptimize(writeFileAtomically(store.file("old.json"), encodeManifest(thoughts)).ok());
        reference += seconds(timer);
    }
    state.counters["worst_ms"] = worst * 1e3;
    state.counters["ref_ms"] = reference * 1e3 / double(state.iterations());
    state.counters["ratio"] = mainThread / reference;
}
BENCHMARK(BM_NoteEditMainThread)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(30000)
    ->Iterations(40)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The same edit while the previous write still holds the list, so the edit copies it, and the store
// step of filing a new capture (the screenshot road's) at the top of the list.
void BM_MainThreadStepsDuringAWrite(benchmark::State& state) {
    Store store(int(state.range(0)));
    BenchShelf& shelf = store.shelf;
    const QUuid id = shelf.thoughts().at(shelf.thoughts().size() / 2).id;
    double edits = 0, files = 0, worst = 0;
    int step = 0;
    for (auto _ : state) {
        shelf.persist();
        QElapsedTimer timer;
        timer.start();
        shelf.editNote(id, QStringLiteral("edit %1").arg(++step));
        shelf.flushPendingPersist();
        const double edit = seconds(timer);
        timer.restart();
        shelf.add(store.file("capture-") + QString::number(step) + QStringLiteral(".png"), std::nullopt,
                  ThoughtBucket::draft);
        const double filing = seconds(timer);
        edits += edit;
        files += filing;
        worst = std::max({worst, edit, filing});
        state.SetIterationTime(edit + filing);
        shelf.waitForWrites();
        QCoreApplication::processEvents();
    }
    state.counters["edit_ms"] = edits * 1e3 / double(state.iterations());
    state.counters["file_ms"] = files * 1e3 / double(state.iterations());
    state.counters["worst_ms"] = worst * 1e3;
}
BENCHMARK(BM_MainThreadStepsDuringAWrite)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(30000)
    ->Iterations(40)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
