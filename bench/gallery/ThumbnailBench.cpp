// Thumbnails of a phone screenshot and a phone recording on one core, each against the plain decode
// of the same file in the same run.

#include "gallery/Thumbnail.h"
#include "support/FfmpegRun.h"
#include "support/Median.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sched.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <vector>

using namespace glimmet;

namespace {

// Pins the process, and so FFmpeg's decoder threads, to the core it runs on.
void pinToOneCore() {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);
}

double secondsOf(const std::function<bool()>& work, bool& ok) {
    QElapsedTimer timer;
    timer.start();
    ok = work();
    return timer.nsecsElapsed() / 1e9;
}

// Times our thumbnail of `file` against the reference work, pair by pair, and reports both medians.
void timeAgainst(benchmark::State& state, const QString& file, const std::function<bool()>& reference,
                 const char* referenceFailed) {
    pinToOneCore();
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        bool ok = false;
        ours.push_back(secondsOf([&] { return Thumbnail::load(file).has_value(); }, ok));
        if (!ok) return state.SkipWithError("no thumbnail");
        theirs.push_back(secondsOf(reference, ok));
        if (!ok) return state.SkipWithError(referenceFailed);
    }
    state.counters["ours_median_ms"] = median(ours) * 1e3;
    state.counters["reference_median_ms"] = median(theirs) * 1e3;
    state.counters["ratio"] = median(ours) / median(theirs);
}

// A 1179 × 2556 screenshot; testsrc2's picture compresses worse than a screen of text, so this is the dear case.
// The reference is Qt's reader of the whole PNG.
void BM_ThumbnailOfAPhoneScreenshot(benchmark::State& state) {
    QTemporaryDir folder;
    const QString shot = folder.filePath(QStringLiteral("shot.png"));
    const QString made = runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=1179x2556", "-frames:v", "1", shot});
    if (!made.isEmpty()) return state.SkipWithError(qPrintable(made));
    timeAgainst(
        state, shot, [&] { return !QImageReader(shot).read().isNull(); }, "Qt's reader failed");
}
BENCHMARK(BM_ThumbnailOfAPhoneScreenshot)->Iterations(30)->Unit(benchmark::kMillisecond);

// What the ffmpeg tool does for `-threads 1 -frames:v 1 -vf scale=166:360 -pix_fmt bgr0`, in this
// process: open, decode the first frame on one thread, scale it bicubic into a packed picture.
bool firstFrameScaled(const QString& path, QByteArray& into) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) < 0) return false;
    const std::unique_ptr<AVFormatContext*, void (*)(AVFormatContext**)> closeFormat(&format, avformat_close_input);
    if (avformat_find_stream_info(format, nullptr) < 0) return false;
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (stream < 0) return false;
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    const std::unique_ptr<AVCodecContext*, void (*)(AVCodecContext**)> freeDecoder(&decoder, avcodec_free_context);
    if (!decoder || avcodec_parameters_to_context(decoder, format->streams[stream]->codecpar) < 0) return false;
    decoder->thread_count = 1;
    if (avcodec_open2(decoder, codec, nullptr) < 0) return false;
    AVPacket* packet = av_packet_alloc();
    const std::unique_ptr<AVPacket*, void (*)(AVPacket**)> freePacket(&packet, av_packet_free);
    AVFrame* frame = av_frame_alloc();
    const std::unique_ptr<AVFrame*, void (*)(AVFrame**)> freeFrame(&frame, av_frame_free);
    if (!packet || !frame) return false;
    bool decoded = false;
    while (!decoded) {
        const int read = av_read_frame(format, packet);
        if (read >= 0 && packet->stream_index != stream) {
            av_packet_unref(packet);
            continue;
        }
        avcodec_send_packet(decoder, read >= 0 ? packet : nullptr);
        av_packet_unref(packet);
        decoded = avcodec_receive_frame(decoder, frame) == 0;
        if (!decoded && read < 0) return false;
    }
    constexpr int width = 166, height = 360;
    SwsContext* scaler = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), width, height,
                                        AV_PIX_FMT_BGR0, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!scaler) return false;
    into.resize(width * height * 4);
    uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(into.data())};
    const int strides[1] = {width * 4};
    const int rows = sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
    sws_freeContext(scaler);
    return rows == height;
}

// A 10 s 1179 × 2556 H.264 recording. An odd width has no 4:2:0 chroma, so it is 4:4:4, the dearer decode.
// The reference is the first frame decoded and scaled to the same size with FFmpeg's libraries in this
// process, as the ffmpeg tool would do it, without the tool's start-up.
void BM_ThumbnailOfAPhoneRecording(benchmark::State& state) {
    QTemporaryDir folder;
    const QString movie = folder.filePath(QStringLiteral("rec.mp4"));
    const QString made = runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=1179x2556:rate=30", "-t", "10", "-pix_fmt",
                                    "yuv444p", "-c:v", "libx264", "-preset", "veryfast", movie});
    if (!made.isEmpty()) return state.SkipWithError(qPrintable(made));
    QByteArray picture;
    timeAgainst(
        state, movie, [&] { return firstFrameScaled(movie, picture); }, "FFmpeg's libraries failed");
}
BENCHMARK(BM_ThumbnailOfAPhoneRecording)->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace
