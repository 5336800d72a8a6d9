/*
 * Drives CaptureWorker with synthetic lavfi sources and a FIFO in place of a device, and checks
 * its movies, stills, failures and end of life. makeWorker() wires the worker's callbacks to a
 * Reports object, which they fill under a mutex while the test thread polls it through
 * waitUntil(). A stop or a still is given a completer, and awaitCompletion() turns its answer, or
 * a timeout, into a Result. Finished movies are opened with MovieProbe and compared with the
 * worker's own statistics. Reports is captured by reference, so tests declare it before the worker
 * that writes to it.
 */
#include "devices/usb/CaptureWorker.h"
#include "devices/usb/USBErrors.h"
#include "platform/WindingDownThreads.h"
#include "support/FifoGuard.h"
#include "support/MovieProbe.h"
#include "support/QtWait.h"
#include "support/TempFolder.h"

#include <QImageReader>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

using namespace glimmet;

namespace {

// The odd width 1179 makes a movie's even width, 1178, differ from the stream's. The realtime
// filter holds frames to wall-clock pace, 30 a second; without it lavfi delivers as fast as it is
// read, and waits would say nothing about durations.
const QString kPacedOddScreen = QStringLiteral("testsrc2=size=1179x2556:rate=30,format=rgba,realtime");
const QString kPacedSmall = QStringLiteral("testsrc2=size=320x240:rate=30,realtime");

// Collects what a worker reports from its queues.
struct Reports {
    std::mutex mutex;
    QList<QSize> sizes;
    QStringList failures;
    // Empty until a completion has run, and again after each call of completer().
    std::optional<Result<QString>> completion;
    std::atomic<int> shown{0};

    // Returns a copy made under the lock, so a test can compare it while callbacks go on
    // appending.
    QList<QSize> readySizes() {
        std::lock_guard lock(mutex);
        return sizes;
    }
    QStringList failureTexts() {
        std::lock_guard lock(mutex);
        return failures;
    }
    bool completed() {
        std::lock_guard lock(mutex);
        return completion.has_value();
    }
    // Dereferences the optional, so call it only once completed() was true and before the next
    // completer().
    Result<QString> result() {
        std::lock_guard lock(mutex);
        return *completion;
    }
    // Clears the last answer first; otherwise completed() would be true at once for the next
    // request, with the old result. The callback keeps this pointer, so Reports must outlive it,
    // and two open requests would share one slot.
    CaptureWorker::Completion completer() {
        {
            std::lock_guard lock(mutex);
            completion.reset();
        }
        return [this](Result<QString> r) {
            std::lock_guard lock(mutex);
            completion = std::move(r);
        };
    }
};

// The lookup gives the source for screen-1 only, and an empty source plays a screen that cannot be
// found. Both callbacks are set before the worker is handed out, so no report can come before
// them.
std::shared_ptr<CaptureWorker> makeWorker(Reports& reports, std::optional<media::MediaSource> source,
                                          std::shared_ptr<ActiveWriters> writers = {}) {
    auto worker = CaptureWorker::create(
        QStringLiteral("screen-1"), [source](const QString& id) { return id == "screen-1" ? source : std::nullopt; },
        [&reports](const media::VideoFrame&) { ++reports.shown; }, std::move(writers));
    worker->onStreamReady = [&reports](QSize size) {
        std::lock_guard lock(reports.mutex);
        reports.sizes.append(size);
    };
    worker->onFailure = [&reports](QString message) {
        std::lock_guard lock(reports.mutex);
        reports.failures.append(message);
    };
    return worker;
}

// Names lavfi, FFmpeg's virtual input, as the format and puts the filter graph where a real screen
// has its device path.
media::MediaSource synthetic(const QString& graph) { return {QStringLiteral("lavfi"), graph, {}, true}; }

// Waits for a worker's completion; returns its result.
Result<QString> awaitCompletion(Reports& reports, int milliseconds = 20000) {
    // A timeout comes back as a failed result, not as an assertion. The worker may still answer
    // into the same Reports later.
    if (!waitUntil([&] { return reports.completed(); }, milliseconds)) return Failure{"test", -1, "timed out"};
    return reports.result();
}

}  // namespace

TEST(CaptureWorkerTest, RecordsAPacedScreenAsHighProfileH264WithEvenSize) {
    TempFolder folder;
    Reports reports;
    auto writers = ActiveWriters::create();
    auto worker = makeWorker(reports, synthetic(kPacedOddScreen), writers);
    worker->start();
    ASSERT_TRUE(waitUntil([&] { return !reports.readySizes().isEmpty(); }));
    EXPECT_EQ(reports.readySizes(), QList<QSize>{QSize(1179, 2556)});

    const QString movie = folder.file("Captures/A.mp4");
    // Frames may have been dropped before the recording, so only the growth of this count enters
    // the upper bound below.
    const auto before = worker->statistics();
    ASSERT_TRUE(worker->startRecording(movie));
    ASSERT_TRUE(waitUntil([&] { return worker->latestRecordingTime().has_value(); }));
    EXPECT_TRUE(writers->isHeld("A.mp4"));
    spinFor(1500);
    // Read before the stop: frames that come later can only lengthen the movie, so this stays a
    // lower bound.
    const double recordedFor = worker->latestRecordingTime().value_or(0);
    worker->stopRecording(reports.completer());
    auto result = awaitCompletion(reports);
    ASSERT_TRUE(result) << result.failure().message.toStdString();
    EXPECT_EQ(*result, movie);
    EXPECT_FALSE(writers->isHeld("A.mp4"));
    // Access for the owner alone. Qt's User flags stand for whoever runs the test, here the same
    // owner.
    EXPECT_EQ(QFileInfo(folder.file("Captures")).permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                                    QFile::ReadUser | QFile::WriteUser |
                                                                    QFile::ExeUser);

    const auto stats = worker->statistics();
    const MovieProbe probe = MovieProbe::of(movie);
    ASSERT_TRUE(probe.ok);
    EXPECT_EQ(probe.codec, "h264");
    EXPECT_EQ(probe.profile, "High");
    EXPECT_EQ(probe.width, 1178);
    EXPECT_EQ(probe.height, 2556);
    EXPECT_EQ(probe.frames, stats.framesRecorded);
    // The movie lasts at least up to the last frame seen before the stop, even when the encoder fell
    // behind, and no longer than the source's frames since then took: each is in the movie or was lost.
    const auto frames = stats.framesRecorded + stats.framesDropped - before.framesDropped;
    // The time is that of a frame's start, and the frame lasts another 1/30 s: with a last time of
    // 1.5 the movie must reach 1.533 s, less 1 ms for rounding.
    EXPECT_GE(probe.duration, recordedFor + 1.0 / 30 - 1e-3);
    // For example, 45 recorded and 3 newly dropped frames allow 48 / 30 = 1.6 s.
    EXPECT_LE(probe.duration, frames / 30.0 + 1e-3);
    EXPECT_GT(probe.frames, 0);
    EXPECT_TRUE(probe.indexFirst);
    // After the writer is gone the recording time is none again.
    ASSERT_TRUE(waitUntil([&] { return !worker->latestRecordingTime().has_value(); }));
    worker->stop();
}

// A still keeps the odd width that a movie gives up, as PNG needs no even sides.
TEST(CaptureWorkerTest, StillsHaveTheFramesFullSize) {
    TempFolder folder;
    Reports reports;
    auto worker = makeWorker(reports, synthetic(kPacedOddScreen));
    // Before the first frame: code 4, at once.
    worker->capturePNG(folder.file("early.png"), reports.completer());
    ASSERT_TRUE(reports.completed());
    EXPECT_EQ(reports.result().failure(), usb::noFrameYet());
    EXPECT_FALSE(folder.exists("early.png"));

    worker->start();
    ASSERT_TRUE(waitUntil([&] { return worker->latestSize().has_value(); }));
    worker->capturePNG(folder.file("shots/still.png"), reports.completer());
    auto result = awaitCompletion(reports);
    ASSERT_TRUE(result) << result.failure().message.toStdString();
    // Reads format and size without decoding the pixels.
    QImageReader reader(*result);
    EXPECT_EQ(reader.format(), "png");
    EXPECT_EQ(reader.size(), QSize(1179, 2556));
    EXPECT_EQ(worker->latestImage().size(), QSize(1179, 2556));
    worker->stop();
}

TEST(CaptureWorkerTest, DisabledDisplayStillKeepsAndRecordsFrames) {
    TempFolder folder;
    Reports reports;
    auto worker = makeWorker(reports, synthetic(kPacedSmall));
    // Set before the start, as one frame shown earlier would break the check for 0.
    worker->setDisplayEnabled(false);
    worker->start();
    // Whatever was at the path before is replaced.
    folder.write("b.mp4", "not a movie");
    ASSERT_TRUE(worker->startRecording(folder.file("b.mp4")));
    ASSERT_TRUE(waitUntil([&] { return worker->statistics().framesRecorded >= 5; }));
    // Five frames are recorded by now, so the 0 means frames were kept from the display, not that
    // none came.
    EXPECT_EQ(reports.shown.load(), 0);
    EXPECT_EQ(worker->latestSize(), QSize(320, 240));
    worker->setDisplayEnabled(true);
    ASSERT_TRUE(waitUntil([&] { return reports.shown.load() > 0; }));
    worker->stopRecording(reports.completer());
    ASSERT_TRUE(awaitCompletion(reports));
    const MovieProbe probe = MovieProbe::of(folder.file("b.mp4"));
    EXPECT_EQ(probe.width, 320);
    EXPECT_EQ(probe.codec, "h264");
    worker->stop();
}

// Arming succeeds even on a worker that was not started; the lack of frames is reported by the
// stop.
TEST(CaptureWorkerTest, RecordingsWithoutFramesFailAndLeaveNoFile) {
    TempFolder folder;
    Reports reports;
    auto writers = ActiveWriters::create();
    auto worker = makeWorker(reports, synthetic(kPacedSmall), writers);
    // Never started: no frame can come.
    ASSERT_TRUE(worker->startRecording(folder.file("c.mp4")));
    worker->stopRecording(reports.completer());
    EXPECT_EQ(awaitCompletion(reports).failure(), usb::noFramesCaptured());
    EXPECT_FALSE(folder.exists("c.mp4"));
    EXPECT_FALSE(writers->isHeld("c.mp4"));

    // A folder that cannot be made is the caller's error, and nothing is armed.
    folder.write("blocker", "x");
    // blocker is a plain file, so no folder of that name can be made for d.mp4.
    EXPECT_FALSE(worker->startRecording(folder.file("blocker/d.mp4")));
}

TEST(CaptureWorkerTest, ANewRecordingOrAStopDiscardsTheRunningOne) {
    TempFolder folder;
    Reports reports;
    auto worker = makeWorker(reports, synthetic(kPacedSmall));
    worker->start();
    ASSERT_TRUE(worker->startRecording(folder.file("first.mp4")));
    // Waits for a file with frames in it, as the removal of a movie that never began would prove
    // nothing.
    ASSERT_TRUE(waitUntil([&] { return folder.exists("first.mp4") && worker->statistics().framesRecorded > 3; }));
    ASSERT_TRUE(worker->startRecording(folder.file("second.mp4")));
    ASSERT_TRUE(waitUntil([&] { return folder.exists("second.mp4"); }));
    // No wait here: the old file has to be gone by the time the new one appears.
    EXPECT_FALSE(folder.exists("first.mp4"));

    worker->stop();
    // The file may go only after stop() has returned, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return !folder.exists("second.mp4"); }));
    worker->stopRecording(reports.completer());
    EXPECT_EQ(awaitCompletion(reports).failure(), usb::noFramesCaptured());
    EXPECT_FALSE(worker->latestSize().has_value());
}

TEST(CaptureWorkerTest, ASourceThatStopsMidRecordingKeepsWhatWasRecorded) {
    TempFolder folder;
    Reports reports;
    auto worker = makeWorker(reports, synthetic(QStringLiteral("testsrc2=size=320x240:rate=30:duration=1,realtime")));
    // Armed before the start so that the first of the 30 frames is in the movie; the other way
    // round, the exact count could fall short.
    ASSERT_TRUE(worker->startRecording(folder.file("short.mp4")));
    worker->start();
    // The source runs dry after 30 frames; the worker simply receives nothing more.
    ASSERT_TRUE(waitUntil([&] { return worker->statistics().framesRecorded == 30; }));
    // 300 ms are nine frame times, enough for a further frame or a late failure to show.
    spinFor(300);
    EXPECT_EQ(worker->statistics().framesRecorded, 30);
    EXPECT_TRUE(reports.failureTexts().isEmpty());
    worker->stopRecording(reports.completer());
    ASSERT_TRUE(awaitCompletion(reports));
    const MovieProbe probe = MovieProbe::of(folder.file("short.mp4"));
    EXPECT_EQ(probe.frames, 30);
    // 30 frames of 1/30 s make 1.0 s, with one frame time and 1 ms allowed either way.
    EXPECT_NEAR(probe.duration, 1.0, 1.0 / 30 + 1e-3);
    worker->stop();
}

TEST(CaptureWorkerTest, MissingDevicesAreReported) {
    struct Case {
        std::optional<media::MediaSource> source;
        // Empty when only the fact of a failure is checked, not its words.
        QString message;
    };
    const Case cases[] = {
        {std::nullopt, usb::kDeviceNotFound},
        {media::MediaSource{QStringLiteral("v4l2"), QStringLiteral("/dev/glimmet-missing-video"), {}, true},
         usb::kDeviceNotFound},
        {media::MediaSource{QStringLiteral("lavfi"), QStringLiteral("nosuchfilter"), {}, true}, QString()},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so that one case's failure cannot satisfy the next one's wait.
        Reports reports;
        auto worker = makeWorker(reports, c.source);
        worker->start();
        ASSERT_TRUE(waitUntil([&] { return !reports.failureTexts().isEmpty(); }));
        if (!c.message.isEmpty()) {
            // Comparing the whole list also catches a failure that is told twice.
            EXPECT_EQ(reports.failureTexts(), QStringList{c.message});
        }
        EXPECT_TRUE(reports.readySizes().isEmpty());
        worker->stop();
    }
}

// The size is told once per session: 200 ms, about six frames, bring no second report, but a
// restart does, even with the size unchanged.
TEST(CaptureWorkerTest, StreamReadyIsToldAgainAfterARestart) {
    Reports reports;
    auto worker = makeWorker(reports, synthetic(kPacedSmall));
    worker->start();
    ASSERT_TRUE(waitUntil([&] { return reports.readySizes().size() == 1; }));
    spinFor(200);
    EXPECT_EQ(reports.readySizes().size(), 1);
    worker->retryIfEmpty();  // a frame is there: nothing restarts
    worker->stop();
    // The empty size shows that the stop was carried out before the restart is asked for.
    ASSERT_TRUE(waitUntil([&] { return !worker->latestSize().has_value(); }));
    worker->setDisplayEnabled(true);
    worker->start();
    ASSERT_TRUE(waitUntil([&] { return reports.readySizes().size() == 2; }));
    EXPECT_EQ(reports.readySizes().last(), QSize(320, 240));
    worker->stop();
}

TEST(CaptureWorkerTest, ReleasedWorkerFailsAPendingStop) {
    Reports reports;
    auto worker = makeWorker(reports, synthetic(kPacedSmall));
    // Watches the worker without owning it, so the test can tell whether a queued task still keeps
    // it alive.
    std::weak_ptr<CaptureWorker> weak = worker;
    // The worker's own queue outlives nothing: dropping it runs the stop with no worker left.
    worker->stopRecording(reports.completer());
    worker.reset();
    ASSERT_TRUE(waitUntil([&] { return reports.completed(); }));
    EXPECT_FALSE(reports.result().ok());
    EXPECT_TRUE(weak.expired());
}

// A device that answers only once the worker is stopped and dropped: its capture queue is the last owner and
// still opening it. The end of the process waits for that open and for the worker's end, not beyond its deadline.
TEST(CaptureWorkerTest, AWorkerDroppedWhileItsDeviceOpensIsWaitedForUntilItHasEnded) {
    using namespace std::chrono_literals;
    TempFolder folder;
    const QString node = folder.file("screen");
    // The 60 s exceed both deadlines set below, 300 ms and 20 s.
    FifoGuard fifo(node, 60s);
    ASSERT_TRUE(fifo.made());
    // A reader's open of a FIFO waits for its writer.
    std::atomic<bool> located{false};
    auto worker = CaptureWorker::create(
        QStringLiteral("screen-1"),
        [&located, node](const QString&) {
            // Tells the test that the worker has got as far as its lookup. The open follows and
            // blocks, so the stop and the reset come while it is pending or about to begin.
            located = true;
            return std::optional(media::MediaSource{QStringLiteral("yuv4mpegpipe"), node, {}, false});
        },
        [](const media::VideoFrame&) {});
    std::weak_ptr<CaptureWorker> weak = worker;
    worker->start();
    ASSERT_TRUE(waitUntil([&] { return located.load(); }));
    worker->stop();
    worker.reset();

    // Has to give up: nobody has opened the FIFO for writing yet, so the worker cannot end.
    EXPECT_FALSE(WindingDownThreads::waitUntilEnded(std::chrono::steady_clock::now() + 300ms));
    EXPECT_FALSE(weak.expired()) << "the worker ended while its device was still opening";

    // The device answers with two frames and goes away.
    const int fd = ::open(QFile::encodeName(node).constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    QByteArray stream("YUV4MPEG2 W8 H8 F30:1 Ip A1:1 C420jpeg\n");
    // An 8 x 8 frame in 4:2:0 has 64 luma and 32 chroma bytes, 96 in all. They are filled with 16,
    // then with 116, so the frames differ.
    for (int i = 0; i < 2; ++i) stream += "FRAME\n" + QByteArray(8 * 8 * 3 / 2, char(16 + 100 * i));
    // The stream is 243 bytes, a 39-byte header and two frames of 6 + 96, so a pipe takes it in
    // one write.
    EXPECT_EQ(::write(fd, stream.constData(), size_t(stream.size())), stream.size());
    ::close(fd);

    EXPECT_TRUE(WindingDownThreads::waitUntilEnded(std::chrono::steady_clock::now() + 20s));
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(fifo.unblocked());
}
