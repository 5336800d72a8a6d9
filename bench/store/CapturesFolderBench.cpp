#include "platform/Uuid.h"
#include "store/ThoughtShelf.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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

// 5,000 files: 1,000 thoughts of one capture each with its sidecar, still-frame movie and a narration
// take, 500 orphans younger than the orphan age, 250 renders and 250 files in 50 export folders.
struct Folder {
    QTemporaryDir dir;
    QList<Thought> thoughts;
    Date now = Date::now();

    Folder() {
        const QString root = dir.path();
        QDir(root).mkpath(QStringLiteral("Rendered"));
        for (int i = 0; i < 1000; ++i) {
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
            if (i < 250) writeFile(root + QStringLiteral("/Rendered/") + media + QStringLiteral("-R.mp4"), 1024);
            thoughts.append(t);
        }
        for (int i = 0; i < 500; ++i) writeFile(root + QStringLiteral("/young-%1.tmp").arg(i), 512);
        for (int i = 0; i < 50; ++i) {
            const QString folder = root + QStringLiteral("/Shared/") + uuidText(QUuid::createUuid());
            QDir().mkpath(folder);
            for (int copy = 0; copy < 5; ++copy) writeFile(folder + QStringLiteral("/copy-%1.png").arg(copy), 1024);
        }
    }
};

Folder& folder() {
    static Folder f;
    return f;
}

// Nothing is old enough to go, so every run walks the same 5,000 files and deletes nothing.
void BM_SweepCaptures5000(benchmark::State& state) {
    Folder& f = folder();
    for (auto _ : state) {
        CleanupResult result;
        ThoughtShelf::sweepExpiredFiles(f.dir.path(), {}, f.thoughts, {}, {}, CaptureRetention::forever, f.now, false,
                                        result, nullptr);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_SweepCaptures5000)->Unit(benchmark::kMillisecond);

void BM_StorageSummary5000(benchmark::State& state) {
    Folder& f = folder();
    for (auto _ : state) {
        auto summary = BenchShelf::measureStorage(f.dir.path(), f.thoughts);
        benchmark::DoNotOptimize(summary);
    }
}
BENCHMARK(BM_StorageSummary5000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
