// Reading a sidecar of 600,000 taps (about 44 MB) into its timeline, against parsing the same bytes
// into a Qt JSON document (the first half of reading it through one), timed in turn in the same run.
// The time per tap at 1,000 taps is printed beside it: a flat figure is a read linear in the marks.

#include "BenchmarkMain.h"
#include "store/ClipTimeline.h"
#include "support/Median.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>

#include <benchmark/benchmark.h>

#include <vector>

using namespace glimmet;

namespace {

QByteArray taps(int count) {
    ClipTimeline t;
    t.marks.reserve(count);
    for (int i = 0; i < count; ++i)
        t.marks.append(ClipTimeline::Mark{{{{0.000001 * (i % 997), 0.5 + 0.0000003 * i}, 0.0}}, std::nullopt});
    return t.encode().value();
}

double seconds(const std::function<bool()>& work, bool& ok) {
    QElapsedTimer timer;
    timer.start();
    ok = work();
    return timer.nsecsElapsed() / 1e9;
}

void BM_SidecarOf600000Taps(benchmark::State& state) {
    const QByteArray few = taps(1000), many = taps(600000);
    state.counters["sidecar_mb"] = double(many.size()) / 1e6;
    std::vector<double> ours, document, perFew, perMany;
    for (auto _ : state) {
        bool ok = false;
        const double small = seconds([&] { return ClipTimeline::decode(few).ok(); }, ok);
        const double large = ok ? seconds([&] { return ClipTimeline::decode(many).ok(); }, ok) : 0;
        const double parsed = ok ? seconds([&] { return QJsonDocument::fromJson(many).isObject(); }, ok) : 0;
        if (!ok) {
            state.SkipWithError("the sidecar did not read");
            return;
        }
        perFew.push_back(small / 1000);
        perMany.push_back(large / 600000);
        ours.push_back(large);
        document.push_back(parsed);
    }
    state.counters["ours_s"] = median(ours);
    state.counters["json_document_s"] = median(document);
    state.counters["ratio"] = median(ours) / median(document);
    state.counters["per_tap_at_1000_us"] = median(perFew) * 1e6;
    state.counters["per_tap_at_600000_us"] = median(perMany) * 1e6;
}
BENCHMARK(BM_SidecarOf600000Taps)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    return runBenchmarks(argc, argv);
}
