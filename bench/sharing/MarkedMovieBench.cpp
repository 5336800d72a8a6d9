// The re-encode of a marked recording as a whole process against the ffmpeg command line laying one ink
// picture over the same recording with the same encoder settings, timed pair by pair in the same run:
// on the machine as it is, and again with a busy thread per processor at the same priority running.

#include "BenchmarkMain.h"
#include "ProcessUse.h"
#include "sharing/MarkedMedia.h"
#include "support/FfmpegRun.h"
#include "support/Median.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

using namespace glimmet;

namespace {

// A stroke drawn over two seconds and three taps, as a narrated walk-through has them.
ClipTimeline marked() {
    ClipTimeline timeline;
    ClipTimeline::Mark stroke;
    for (int i = 0; i <= 20; ++i) stroke.samples.append({{0.2 + 0.03 * i, 0.3 + 0.02 * i}, 0.5 + 0.1 * i});
    timeline.marks.append(stroke);
    for (int i = 0; i < 3; ++i)
        timeline.marks.append(ClipTimeline::Mark{{{{0.3 + 0.2 * i, 0.7}, 3.0 + 2 * i}}, 3.75 + 2 * i});
    return timeline;
}

// Other work on the machine: one spinning thread per processor, at the priority of the runs it slows.
class BackgroundLoad {
public:
    BackgroundLoad() {
        const unsigned count = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < count; ++i)
            m_threads.emplace_back([this] {
                std::uint64_t x = 1;
                while (!m_stop.load(std::memory_order_relaxed)) x = x * 6364136223846793005u + 1442695040888963407u;
                m_sink.fetch_add(x, std::memory_order_relaxed);
            });
    }
    ~BackgroundLoad() {
        m_stop = true;
        for (std::thread& thread : m_threads) thread.join();
    }
    BackgroundLoad(const BackgroundLoad&) = delete;
    BackgroundLoad& operator=(const BackgroundLoad&) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::atomic<std::uint64_t> m_sink{0};
    std::vector<std::thread> m_threads;
};

// A 10 s 1170×2532 recording with marks, made again at 30 frames a second with its ink.
void BM_ReencodeOfAMarkedRecording(benchmark::State& state) {
    QTemporaryDir folder;
    const QString movie = folder.filePath(QStringLiteral("rec.mp4"));
    const QString made = makePhoneRecording(movie);
    if (!made.isEmpty()) {
        state.SkipWithError(qPrintable(made));
        return;
    }
    const ClipTimeline timeline = marked();
    QFile sidecar(folder.filePath(QStringLiteral("rec.json")));
    sidecar.open(QIODevice::WriteOnly);
    sidecar.write(timeline.encode().value());
    sidecar.close();
    // The reference lays the ink as it ends up over every frame.
    QImage ink(1170, 2532, QImage::Format_ARGB32_Premultiplied);
    ink.fill(Qt::transparent);
    {
        QPainter painter(&ink);
        MarkedMedia::draw(timeline.marks, 1e9, painter);
    }
    const QString inkPng = folder.filePath(QStringLiteral("ink.png"));
    ink.save(inkPng);
    QDir(folder.path()).mkpath(QStringLiteral("Rendered"));
    const QString destination = folder.filePath(QStringLiteral("Rendered/out.mp4"));
    const QStringList ours{QStringLiteral(GLIMMET_SHARING_TOOL), "movie", movie, destination};
    const QStringList ffmpeg{"ffmpeg",
                             "-nostdin",
                             "-y",
                             "-i",
                             movie,
                             "-i",
                             inkPng,
                             "-filter_complex",
                             "overlay",
                             "-r",
                             "30",
                             "-c:v",
                             "libx264",
                             "-preset",
                             "veryfast",
                             "-profile:v",
                             "high",
                             "-b:v",
                             QString::number(1170 * 2532 * 3),
                             folder.filePath(QStringLiteral("reference.mp4"))};

    struct Pairs {
        std::vector<double> ours, ffmpeg;
    } quiet, loaded;
    bool oursFirst = true;
    // Ours, then ffmpeg, or the other way about: each run of a pair finds the same machine.
    const auto pair = [&](Pairs& into) {
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn == 0) == oursFirst) {
                QFile::remove(destination);
                const ProcessUse use = runProcess(ours);
                if (!use.ok || !QFile::exists(destination)) return false;
                into.ours.push_back(use.wallSeconds);
            } else {
                const ProcessUse use = runProcess(ffmpeg);
                if (!use.ok) return false;
                into.ffmpeg.push_back(use.wallSeconds);
            }
        }
        return true;
    };
    for (auto _ : state) {
        if (!pair(quiet)) {
            state.SkipWithError("a quiet run failed");
            return;
        }
        const BackgroundLoad load;
        if (!pair(loaded)) {
            state.SkipWithError("a run under load failed");
            return;
        }
        oursFirst = !oursFirst;
    }
    state.counters["quiet_ours_s"] = median(quiet.ours);
    state.counters["quiet_ffmpeg_s"] = median(quiet.ffmpeg);
    state.counters["quiet_ratio"] = median(quiet.ours) / median(quiet.ffmpeg);
    state.counters["loaded_ours_s"] = median(loaded.ours);
    state.counters["loaded_ffmpeg_s"] = median(loaded.ffmpeg);
    // The goal: no slower than ffmpeg with other work running.
    state.counters["loaded_ratio"] = median(loaded.ours) / median(loaded.ffmpeg);
}
BENCHMARK(BM_ReencodeOfAMarkedRecording)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

// Detail sheet pages draw their captions, which needs a font database.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    return runBenchmarks(argc, argv);
}
