#include "store/Manifest.h"

#include <benchmark/benchmark.h>

using namespace glimmet;

namespace {

QList<Thought> manyThoughts(int count) {
    QList<Thought> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        Thought t;
        t.note = QStringLiteral("Note number %1 about the checkout screen").arg(i);
        for (int f = 0; f < 3; ++f) t.files.append(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + ".png");
        t.bucket = i % 3 ? ThoughtBucket::shelf : ThoughtBucket::shared;
        if (t.bucket == ThoughtBucket::shared) t.sharedAt = Date::now();
        list.append(t);
    }
    return list;
}

void BM_LoadManifest10k(benchmark::State& state) {
    const QByteArray bytes = encodeManifest(manyThoughts(10000));
    for (auto _ : state) {
        auto decoded = decodeManifest(bytes, Date::now());
        benchmark::DoNotOptimize(decoded);
    }
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_LoadManifest10k)->Unit(benchmark::kMillisecond);

void BM_WriteManifest10k(benchmark::State& state) {
    const QList<Thought> list = manyThoughts(10000);
    for (auto _ : state) {
        QByteArray bytes = encodeManifest(list);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_WriteManifest10k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
