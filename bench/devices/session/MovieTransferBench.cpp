// A 200 MiB movie from the companion over loopback TLS in 1 MiB parts, into the Captures folder.
//
// The session: the real receiver, every part stored in the partial file by the movie sink and
// acknowledged with nextPart only after it is stored; timed from stop to the last part's nextPart
// at the companion.
//
// The reference, the raw stream: the same bytes, the same TLS session parameters over the same
// loopback, written into a file in the same folder by a receiver written straight on OpenSSL, with no
// Qt between the socket and the file. The companion waits for each part's acknowledgement, as the
// phone does, so the raw receiver acknowledges each part once it is stored: the same work and the same
// wait as the session (ratio, the goal is at least 0.9). Beside it the same raw receiver without
// acknowledgements, the companion sending every part at once (ratio_vs_unacknowledged), which shows
// what the wait for each part costs by itself.
//
// The companion of all three is one and the same, written on OpenSSL and sending exactly the frames
// the phone sends; every receiver writes in pieces of the same size, and flushes the file to disk
// once, when the movie ends, outside the timing. The three take turns in one process, each first in
// turn.
//
// Run it beside its own mDNS daemon: tests/support/with-avahi.sh build/bench/devices/session/session_bench

#include "BenchmarkMain.h"
#include "OpenSslPeers.h"

#include "devices/wireless/Receiver.h"
#include "support/MemoryKeychain.h"
#include "support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using namespace glimmet;
using namespace glimmet::bench;

constexpr qint64 kMovieBytes = 200LL * 1024 * 1024;
constexpr qint64 kPartBytes = 1024 * 1024;
constexpr qint64 kFrameBytes = kPartBytes + 5;
// What the movie sink stores at a time while a part arrives.
constexpr qint64 kPieceBytes = 256 * 1024;
const QString kCode = QStringLiteral("Q7RM");

const QByteArray& movie() {
    static const QByteArray bytes = [] {
        QByteArray data(kMovieBytes, Qt::Uninitialized);
        for (qint64 i = 0; i < kMovieBytes; ++i) data[i] = static_cast<char>((i * 2654435761u) >> 13);
        return data;
    }();
    return bytes;
}

// The movie's moviePart frames, built once and shared by every companion.
const QByteArray& frames() {
    static const QByteArray bytes = moviePartFrames(movie(), kPartBytes);
    return bytes;
}

// Runs the event loop until the condition holds, looking every millisecond rather than spinning, so the
// main thread takes no core from the threads being timed.
bool waitUntil(const std::function<bool()>& condition, int milliseconds) {
    QDeadlineTimer deadline(milliseconds);
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.start(1);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double millisecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

bool holdsTheMovie(const QString& path, bool compareBytes) {
    if (QFileInfo(path).size() != kMovieBytes) return false;
    if (!compareBytes) return true;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll() == movie();
}

// One OpenSSL companion against one OpenSSL receiver.
struct RawPair {
    explicit RawPair(bool acknowledged)
        : receiver(kCode, kPieceBytes), companion(frames(), kFrameBytes, acknowledged), acknowledged(acknowledged) {}

    bool open() {
        companion.connectTo(receiver.port(), kCode, false);
        return waitUntil([&] { return (receiver.encrypted() && companion.encrypted()) || receiver.failed(); }, 10000) &&
               !receiver.failed();
    }
    // The time of one movie, or none when it did not arrive whole.
    std::optional<double> run(const QString& path, bool compareBytes) {
        const auto start = Clock::now();
        receiver.receive(path, acknowledged);
        if (!waitUntil([&] { return receiver.done() || receiver.failed(); }, 120000) || receiver.failed())
            return std::nullopt;
        const Clock::time_point end = acknowledged ? companion.lastAcknowledgedAt() : receiver.lastStoredAt();
        const bool whole = holdsTheMovie(path, compareBytes);
        QFile::remove(path);
        if (!whole) return std::nullopt;
        return millisecondsBetween(start, end);
    }

    OpenSslMovieReceiver receiver;
    OpenSslCompanion companion;
    const bool acknowledged;
};

void BM_MovieThroughReceiverAgainstRawOpenSslStream(benchmark::State& state) {
    TempFolder folder;
    const QString captures = folder.file("Captures");
    QDir().mkpath(captures);

    Receiver receiver(std::make_shared<MemoryKeychain>());
    receiver.setCapturesFolder(captures);
    receiver.setListenAddress(QHostAddress::LocalHost);
    QStringList movies;
    receiver.onCapture = [&](const QString& path, const QImage&) { movies.append(path); };
    OpenSslCompanion companion(frames(), kFrameBytes, true);
    receiver.listen();
    if (!waitUntil([&] { return receiver.invitation().has_value(); }, 15000))
        return state.SkipWithError("the receiver did not advertise an invitation");
    companion.connectTo(receiver.invitation()->port, receiver.invitation()->pairing.code, true);
    if (!waitUntil([&] { return receiver.phase() == Receiver::Phase::ready; }, 10000))
        return state.SkipWithError("the companion did not get ready");

    RawPair stream(false), acked(true);
    if (!stream.open() || !acked.open()) return state.SkipWithError("the raw streams did not open");

    auto runSession = [&](bool compareBytes) -> std::optional<double> {
        receiver.record();
        if (!waitUntil([&] { return receiver.phase() == Receiver::Phase::recording; }, 10000)) return std::nullopt;
        const int before = static_cast<int>(movies.size());
        const auto start = Clock::now();
        receiver.record();
        if (!waitUntil([&] { return movies.size() > before; }, 120000)) return std::nullopt;
        const double ms = millisecondsBetween(start, companion.lastAcknowledgedAt());
        const bool whole = holdsTheMovie(movies.back(), compareBytes);
        QFile::remove(movies.back());
        if (!whole || !waitUntil([&] { return receiver.phase() == Receiver::Phase::ready; }, 10000))
            return std::nullopt;
        return ms;
    };

    std::vector<double> session, streamed, acknowledged;
    int run = 0;
    for (auto _ : state) {
        const bool first = run == 0;
        // Each takes its turn first, so none always runs on a page cache the others just filled.
        for (int turn = 0; turn < 3; ++turn) {
            const int which = (run + turn) % 3;
            const QString path = captures + QStringLiteral("/raw-%1-%2.mp4").arg(run).arg(which);
            std::optional<double> ms;
            if (which == 0) {
                ms = runSession(first);
                if (!ms) return state.SkipWithError("the session's movie did not arrive whole");
                session.push_back(*ms);
            } else if (which == 1) {
                ms = stream.run(path, first);
                if (!ms) return state.SkipWithError("the raw stream did not arrive whole");
                streamed.push_back(*ms);
            } else {
                ms = acked.run(path, first);
                if (!ms) return state.SkipWithError("the acknowledged raw stream did not arrive whole");
                acknowledged.push_back(*ms);
            }
        }
        state.SetIterationTime(session.back() / 1000);
        ++run;
    }
    const double sessionMs = median(session), streamMs = median(streamed), ackedMs = median(acknowledged);
    const auto rate = [](double ms) { return kMovieBytes / 1048576.0 / (ms / 1000); };
    state.counters["session_ms"] = sessionMs;
    state.counters["raw_ms"] = ackedMs;
    state.counters["raw_unacknowledged_ms"] = streamMs;
    state.counters["session_MiB_per_s"] = rate(sessionMs);
    state.counters["raw_MiB_per_s"] = rate(ackedMs);
    // Throughput of the session as a share of the raw stream's.
    state.counters["ratio"] = ackedMs / sessionMs;
    state.counters["ratio_vs_unacknowledged"] = streamMs / sessionMs;
    std::printf(
        "medians of %d runs: session %.1f ms, raw stream %.1f ms, raw without acknowledgements %.1f ms\n"
        "ratio %.3f (goal 0.9); against the raw stream without acknowledgements %.3f\n",
        run, sessionMs, ackedMs, streamMs, ackedMs / sessionMs, streamMs / sessionMs);
}
BENCHMARK(BM_MovieThroughReceiverAgainstRawOpenSslStream)
    ->UseManualTime()
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("AVAHI_COMPAT_NOWARN", "1");
    QCoreApplication application(argc, argv);
    return runBenchmarks(argc, argv);
}
