// A 200 MiB movie from the companion over loopback TLS in 1 MiB parts. The real receiver path: every
// part written to the partial file by the movie sink and acknowledged with nextPart only after it is
// stored. Against it, in the same run and alternated, a raw TLS stream of the same bytes from the same
// peer, read on a thread of its own and written to a file in the same folder. Both are timed from the
// request to the last byte stored; the final flush to disk is left out of both.
//
// Run it beside its own mDNS daemon: tests/support/with-avahi.sh build/bench/devices/session/session_bench

#include "companion/CompanionPeer.h"
#include "devices/session/SessionLink.h"
#include "devices/session/SessionListener.h"
#include "devices/wireless/Receiver.h"
#include "support/MemoryKeychain.h"
#include "support/QtWait.h"
#include "support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSslPreSharedKeyAuthenticator>
#include <QSslSocket>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace glimmet;
using glimmet::testing::CompanionPeer;
using Clock = std::chrono::steady_clock;

constexpr qint64 kMovieBytes = 200LL * 1024 * 1024;
constexpr int kPartBytes = 1024 * 1024;
const QString kCode = QStringLiteral("Q7RM");

const QByteArray& movie() {
    static const QByteArray bytes = [] {
        QByteArray data(kMovieBytes, Qt::Uninitialized);
        for (qint64 i = 0; i < kMovieBytes; ++i) data[i] = static_cast<char>((i * 2654435761u) >> 13);
        return data;
    }();
    return bytes;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The reference: one TLS connection with the session's parameters, read on its own thread and
// written straight to a file, with no framing, queue or acknowledgement of ours.
class RawTlsReceiver {
public:
    explicit RawTlsReceiver(SessionConnection connection) {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        const SessionParameters parameters = connection.parameters();
        const qintptr descriptor = connection.take();
        QMetaObject::invokeMethod(&m_context, [this, parameters, descriptor] {
            m_socket = new QSslSocket(&m_context);
            m_socket->setSslConfiguration(parameters.tlsConfiguration());
            QObject::connect(m_socket, &QSslSocket::preSharedKeyAuthenticationRequired, &m_context,
                             [parameters](QSslPreSharedKeyAuthenticator* authenticator) {
                                 authenticator->setPreSharedKey(parameters.preSharedKey);
                             });
            QObject::connect(m_socket, &QSslSocket::encrypted, &m_context, [this] { m_ready = true; });
            QObject::connect(m_socket, &QSslSocket::readyRead, &m_context, [this] { drain(); });
            m_socket->setSocketDescriptor(descriptor);
            m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            m_socket->startServerEncryption();
        });
    }
    ~RawTlsReceiver() {
        QMetaObject::invokeMethod(
            &m_context, [this] { delete m_socket; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    bool ready() const { return m_ready; }
    bool done() const { return m_done; }
    Clock::time_point finishedAt() const { return m_finishedAt; }

    // Opens the file and asks the peer for the movie, as `stop` does in the session.
    void begin(const QString& path, qint64 expected) {
        m_done = false;
        QMetaObject::invokeMethod(&m_context, [this, path, expected] {
            m_fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            m_expected = expected;
            m_received = 0;
            const char stop[5] = {static_cast<char>(Message::stop), 0, 0, 0, 0};
            m_socket->write(stop, 5);
        });
    }
    // Flushes and closes the file, outside the timing.
    void end() {
        QMetaObject::invokeMethod(
            &m_context,
            [this] {
                ::fsync(m_fd);
                ::close(m_fd);
                m_fd = -1;
            },
            Qt::BlockingQueuedConnection);
    }

private:
    void drain() {
        while (m_socket->bytesAvailable() > 0) {
            const QByteArray bytes = m_socket->read(1024 * 1024);
            if (m_fd >= 0 && ::write(m_fd, bytes.constData(), bytes.size()) != bytes.size()) std::abort();
            m_received += bytes.size();
        }
        if (m_received >= m_expected && !m_done) {
            m_finishedAt = Clock::now();
            m_done = true;
        }
    }

    QThread m_thread;
    QObject m_context;
    QSslSocket* m_socket = nullptr;
    int m_fd = -1;
    qint64 m_expected = 0;
    qint64 m_received = 0;
    std::atomic<bool> m_ready = false;
    std::atomic<bool> m_done = false;
    std::atomic<Clock::time_point> m_finishedAt;
};

void BM_MovieThroughReceiverAgainstRawTls(benchmark::State& state) {
    TempFolder folder;
    const QString captures = folder.file("Captures");
    QDir().mkpath(captures);

    // The session: the real receiver, paired with the companion peer.
    Receiver receiver(std::make_shared<MemoryKeychain>());
    receiver.setCapturesFolder(captures);
    receiver.setListenAddress(QHostAddress::LocalHost);
    QStringList movies;
    receiver.onCapture = [&](const QString& path, const QImage&) { movies.append(path); };
    CompanionPeer companion;
    companion.movie = movie();
    companion.moviePartSize = kPartBytes;
    Clock::time_point lastAcknowledged;
    QObject::connect(&companion, &CompanionPeer::messageReceived, &companion, [&](Message kind, const QByteArray&) {
        if (kind == Message::nextPart && companion.movieComplete()) lastAcknowledged = Clock::now();
        if (kind == Message::received) companion.send(Message::ready);
    });
    receiver.listen();
    if (!waitUntil([&] { return receiver.invitation().has_value(); }, 15000))
        return state.SkipWithError("the receiver did not advertise an invitation");
    companion.connectTo(QHostAddress::LocalHost, receiver.invitation()->port, receiver.invitation()->pairing.code);
    if (!waitUntil([&] { return receiver.phase() == Receiver::Phase::ready; }, 10000))
        return state.SkipWithError("the companion did not get ready");

    // The reference: the same peer code streaming without acknowledgements to a raw TLS reader.
    SessionListener listener(SessionLink::parameters(kCode));
    std::unique_ptr<RawTlsReceiver> raw;
    listener.setOnConnection(
        [&](SessionConnection connection) { raw = std::make_unique<RawTlsReceiver>(std::move(connection)); });
    const Result<quint16> port = listener.listen(QHostAddress::LocalHost);
    CompanionPeer streamer;
    streamer.sendReadyOnConnect = false;
    streamer.movie = movie();
    streamer.moviePartSize = kPartBytes;
    streamer.waitForNextPart = false;
    streamer.connectTo(QHostAddress::LocalHost, port.value(), kCode);
    if (!waitUntil([&] { return raw && raw->ready() && streamer.encrypted(); }, 10000))
        return state.SkipWithError("the raw stream did not open");
    const qint64 parts = (kMovieBytes + kPartBytes - 1) / kPartBytes;
    const qint64 streamBytes = kMovieBytes + 5 * parts + 10;  // finishing, each part's header, movieEnd

    std::vector<double> session, reference;
    int run = 0;
    for (auto _ : state) {
        // The session: record, stop at once, and the movie follows part by part.
        receiver.record();
        if (!waitUntil([&] { return receiver.phase() == Receiver::Phase::recording; }, 10000))
            return state.SkipWithError("the recording did not start");
        const int before = static_cast<int>(movies.size());
        const auto start = Clock::now();
        receiver.record();
        if (!waitUntil([&] { return movies.size() > before; }, 120000))
            return state.SkipWithError("the movie did not arrive");
        session.push_back(std::chrono::duration<double, std::milli>(lastAcknowledged - start).count());
        if (QFileInfo(movies.back()).size() != kMovieBytes) return state.SkipWithError("the movie is not whole");
        QFile::remove(movies.back());
        if (!waitUntil([&] { return receiver.phase() == Receiver::Phase::ready; }, 10000))
            return state.SkipWithError("the companion did not get ready again");

        const QString path = captures + QStringLiteral("/raw-%1.mp4").arg(run++);
        const auto rawStart = Clock::now();
        raw->begin(path, streamBytes);
        if (!waitUntil([&] { return raw->done(); }, 120000)) return state.SkipWithError("the raw stream stalled");
        reference.push_back(std::chrono::duration<double, std::milli>(raw->finishedAt() - rawStart).count());
        raw->end();
        QFile::remove(path);
        state.SetIterationTime(session.back() / 1000);
    }
    const double sessionMs = median(session), rawMs = median(reference);
    state.counters["session_median_ms"] = sessionMs;
    state.counters["raw_median_ms"] = rawMs;
    state.counters["session_MiB_per_s"] = kMovieBytes / 1048576.0 / (sessionMs / 1000);
    state.counters["raw_MiB_per_s"] = kMovieBytes / 1048576.0 / (rawMs / 1000);
    // Throughput of the session as a share of the raw stream's.
    state.counters["ratio"] = rawMs / sessionMs;
}
BENCHMARK(BM_MovieThroughReceiverAgainstRawTls)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("AVAHI_COMPAT_NOWARN", "1");
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
