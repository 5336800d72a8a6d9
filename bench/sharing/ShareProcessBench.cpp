// Sharing steps run as whole processes against the ffmpeg command line doing the same work on the same
// files, the two alternated in one run (the order turned about every other time), each figure the
// median of its runs as the kernel counted it for that process alone.

#include "ProcessUse.h"
#include "sharing/MarkedMedia.h"
#include "store/ClipTimeline.h"
#include "support/FfmpegRun.h"
#include "support/Median.h"
#include "support/MovieProbe.h"
#include "support/PhoneScreen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

using namespace glimmet;

namespace {

struct Figures {
    std::vector<double> cpu, wall, peak;
    void add(const ProcessUse& use) {
        cpu.push_back(use.cpuSeconds);
        wall.push_back(use.wallSeconds);
        peak.push_back(use.peakMegabytes);
    }
};

// Runs `ours` and `reference` in turn for every iteration and leaves their medians and ratios in the
// counters, with our largest peak; `check` looks at what our run made, after it.
template <typename Ours, typename Check>
void alternate(benchmark::State& state, Ours ours, const QStringList& reference, Check check) {
    Figures a, b;
    bool oursFirst = true;
    int run = 0;
    for (auto _ : state) {
        const auto runOurs = [&] {
            const ProcessUse use = runProcess(ours(run));
            if (!use.ok || !check(run)) state.SkipWithError("our run failed");
            a.add(use);
        };
        const auto runReference = [&] {
            const ProcessUse use = runProcess(reference);
            if (!use.ok) state.SkipWithError("ffmpeg failed");
            b.add(use);
        };
        if (oursFirst) {
            runOurs();
            runReference();
        } else {
            runReference();
            runOurs();
        }
        oursFirst = !oursFirst;
        ++run;
    }
    if (a.peak.empty() || b.peak.empty()) return;
    state.counters["cpu_s"] = median(a.cpu);
    state.counters["ffmpeg_cpu_s"] = median(b.cpu);
    state.counters["cpu_ratio"] = median(a.cpu) / median(b.cpu);
    state.counters["wall_s"] = median(a.wall);
    state.counters["ffmpeg_wall_s"] = median(b.wall);
    state.counters["wall_ratio"] = median(a.wall) / median(b.wall);
    state.counters["peak_mb"] = median(a.peak);
    state.counters["peak_max_mb"] = *std::max_element(a.peak.begin(), a.peak.end());
    state.counters["ffmpeg_peak_mb"] = median(b.peak);
}

QString tool() { return QStringLiteral(GLIMMET_SHARING_TOOL); }

// Sixty taps over a 10 s 1280×2560 recording: twenty pages of three recording rows, 180 frames,
// against decoding the whole movie once on one thread.
void BM_DetailSheetsOfARecording(benchmark::State& state) {
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("Shared"));
    const QString movie = folder.filePath(QStringLiteral("rec.mp4"));
    const QString made = runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=1280x2560:rate=30", "-t", "10", "-pix_fmt",
                                    "yuv420p", "-c:v", "libx264", "-preset", "veryfast", movie});
    if (!made.isEmpty()) {
        state.SkipWithError(qPrintable(made));
        return;
    }
    constexpr int kMarks = 60;
    ClipTimeline timeline;
    for (int i = 0; i < kMarks; ++i) {
        ClipTimeline::Mark mark;
        mark.samples.append({{0.1 + 0.8 * (i % 7) / 6, 0.1 + 0.8 * (i % 11) / 10}, 0.2 + 9.6 * i / kMarks});
        timeline.marks.append(mark);
    }
    if (!timeline.save(movie).ok()) {
        state.SkipWithError("no sidecar");
        return;
    }
    const auto exported = [&](int run) {
        return folder.filePath(QStringLiteral("Shared/Glim-%1-01-marked.mp4").arg(run + 1));
    };
    alternate(
        state,
        [&](int run) {
            return QStringList{tool(), "details", movie, exported(run)};
        },
        {"ffmpeg", "-nostdin", "-threads", "1", "-i", movie, "-f", "null", "-"},
        [&](int run) {
            // Every page written, then removed so the next run draws them all again.
            const QString stem = QFileInfo(exported(run)).completeBaseName();
            bool all = true;
            for (int page = 1; page <= kMarks / 3; ++page) {
                const QString path = folder.filePath(QStringLiteral("Shared/%1-details-%2.png").arg(stem).arg(page));
                all = all && QFileInfo(path).size() > 0;
                QFile::remove(path);
            }
            return all;
        });
}
BENCHMARK(BM_DetailSheetsOfARecording)->Iterations(5)->Unit(benchmark::kMillisecond);

// A 10 s narrated phone screenshot without marks: eleven frames (one a second and the last) with its
// voice, against the ffmpeg command line making the same movie from the same picture and voice: the
// picture read, sized and converted once, the same eleven frames at the same times encoded with the
// same x264 settings (preset, profile, bit rate, threads, B-frames, look-ahead), the voice as AAC at
// 128 kbit/s.
void BM_NarratedStill(benchmark::State& state) {
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("Rendered"));
    const QString shot = folder.filePath(QStringLiteral("shot.png"));
    const QString voice = folder.filePath(QStringLiteral("shot-voice-1.wav"));
    if (!phoneScreen().convertToFormat(QImage::Format_RGB32).save(shot)) {
        state.SkipWithError("no still");
        return;
    }
    const QString made = runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=220:sample_rate=48000:duration=10", "-ac", "1",
                                    "-c:a", "pcm_s16le", voice});
    if (!made.isEmpty()) {
        state.SkipWithError(qPrintable(made));
        return;
    }
    QFile sidecar(folder.filePath(QStringLiteral("shot.json")));
    if (!sidecar.open(QIODevice::WriteOnly) || sidecar.write(R"({"holds": [{"at": 0, "duration": 10}], "marks": [],
            "voice": [{"start": 0, "file": "shot-voice-1.wav"}]})") < 0) {
        state.SkipWithError("no sidecar");
        return;
    }
    sidecar.close();
    // 1179 × 2556 is encoded at 1180 × 2556; frames 0, 30, …, 300 of the 30-a-second grid.
    const media::VideoEncoding x264 = MarkedMedia::narratedStillEncoding({1180, 2556});
    const QString reference = folder.filePath(QStringLiteral("reference.mp4"));
    const QStringList ffmpeg = {"ffmpeg",
                                "-nostdin",
                                "-y",
                                "-loglevel",
                                "error",
                                "-i",
                                shot,
                                "-i",
                                voice,
                                "-filter_complex",
                                "[0:v]scale=1180:2556:flags=bicubic,format=yuv420p,loop=loop=300:size=1:start=0,"
                                "setpts=N/30/TB,select=not(mod(n\\,30))[v]",
                                "-map",
                                "[v]",
                                "-map",
                                "1:a",
                                "-fps_mode",
                                "passthrough",
                                "-c:v",
                                "libx264",
                                "-preset",
                                x264.preset,
                                "-profile:v",
                                x264.profile,
                                "-b:v",
                                QString::number(x264.bitRate),
                                "-threads:v",
                                QString::number(x264.threads),
                                "-bf",
                                QString::number(x264.bFrames),
                                "-rc-lookahead",
                                QString::number(x264.lookahead),
                                "-c:a",
                                "aac",
                                "-b:a",
                                "128k",
                                "-ar",
                                "48000",
                                "-ac",
                                "1",
                                "-movflags",
                                "+faststart",
                                reference};
    const auto ours = [&](int run) { return folder.filePath(QStringLiteral("Rendered/out-%1.mp4").arg(run)); };
    // Both make the same frames at the same times.
    if (!runProcess(ffmpeg).ok || !runProcess({tool(), "movie", shot, ours(-1)}).ok ||
        MovieProbe::frameTimes(reference) != MovieProbe::frameTimes(ours(-1)) ||
        MovieProbe::frameTimes(reference).size() != 11) {
        state.SkipWithError("not the same movie");
        return;
    }
    alternate(
        state,
        [&](int run) {
            return QStringList{tool(), "movie", shot, ours(run)};
        },
        ffmpeg, [&](int run) { return QFile::remove(ours(run)); });
}
BENCHMARK(BM_NarratedStill)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
