// The re-encode of a marked recording against the ffmpeg command line laying one ink picture over the
// same recording with the same encoder settings, timed pair by pair in the same run.

#include "sharing/MarkedMedia.h"
#include "store/ActiveWriters.h"
#include "support/FfmpegRun.h"
#include "support/Median.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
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
    const auto writers = ActiveWriters::create();
    const QString bitRate = QString::number(1170 * 2532 * 3);

    std::vector<double> ours, ffmpeg;
    int run = 0;
    for (auto _ : state) {
        const QString destination = folder.filePath(QStringLiteral("Rendered/out-%1.mp4").arg(run++));
        QElapsedTimer timer;
        timer.start();
        const Result<void> rendered = MarkedMedia::movie(movie, destination, *writers);
        ours.push_back(timer.nsecsElapsed() / 1e9);
        if (!rendered) {
            state.SkipWithError(qPrintable(rendered.failure().message));
            return;
        }
        QFile::remove(destination);

        timer.restart();
        const QString reference = runFfmpeg({"-i", movie, "-i", inkPng, "-filter_complex", "overlay", "-r", "30",
                                             "-c:v", "libx264", "-preset", "veryfast", "-profile:v", "high", "-b:v",
                                             bitRate, folder.filePath(QStringLiteral("reference.mp4"))});
        ffmpeg.push_back(timer.nsecsElapsed() / 1e9);
        if (!reference.isEmpty()) {
            state.SkipWithError(qPrintable(reference));
            return;
        }
    }
    state.counters["ours_median_s"] = median(ours);
    state.counters["ffmpeg_median_s"] = median(ffmpeg);
    state.counters["ratio"] = median(ours) / median(ffmpeg);
}
BENCHMARK(BM_ReencodeOfAMarkedRecording)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

// Detail sheet pages draw their captions, which needs a font database.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
