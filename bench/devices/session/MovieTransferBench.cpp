// A 200 MiB movie from the companion over loopback TLS: in 1 MiB parts, each acknowledged with nextPart
// as the receiver does, against the same connection streaming the parts without waiting.

#include "support/companion/LoopbackSession.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>

namespace {

using namespace glimmet;
using glimmet::testing::LoopbackSession;

constexpr qint64 movieBytes = 200LL * 1024 * 1024;
constexpr int partBytes = 1024 * 1024;

const QByteArray& movie() {
    static const QByteArray bytes = [] {
        QByteArray data(movieBytes, Qt::Uninitialized);
        for (qint64 i = 0; i < movieBytes; ++i) data[i] = static_cast<char>((i * 2654435761u) >> 13);
        return data;
    }();
    return bytes;
}

void transfer(benchmark::State& state, bool acknowledge) {
    const QByteArray& data = movie();
    for (auto _ : state) {
        LoopbackSession session;
        if (!session.open()) {
            state.SkipWithError("the loopback session did not open");
            return;
        }
        std::atomic<qint64> received = 0;
        std::atomic<bool> ended = false;
        const SessionSender sender = session.link->sender();
        // As the receiver does: parts are taken on the link's own thread and acknowledged from there.
        session.link->setBackgroundHandler([&, sender, acknowledge](Message kind, const QByteArray& payload) {
            if (kind == Message::moviePart) {
                received += payload.size();
                if (acknowledge) sender.send(Message::nextPart);
                return true;
            }
            if (kind == Message::movieEnd) ended = true;
            return false;
        });
        session.peer.movie = data;
        session.peer.moviePartSize = partBytes;
        session.peer.waitForNextPart = acknowledge;

        QElapsedTimer timer;
        timer.start();
        session.link->send(Message::stop);
        // movieEnd also reaches the main thread, which wakes this loop.
        while (!ended) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        if (received != movieBytes) state.SkipWithError("the movie did not arrive whole");
    }
    state.SetBytesProcessed(state.iterations() * movieBytes);
}

void BM_MovieWithNextPart(benchmark::State& state) { transfer(state, true); }
void BM_MovieRawStream(benchmark::State& state) { transfer(state, false); }

BENCHMARK(BM_MovieWithNextPart)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MovieRawStream)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
