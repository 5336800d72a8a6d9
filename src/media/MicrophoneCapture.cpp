/*
 * Records from the PulseAudio server on a detached thread that shares one State with the handle,
 * so a blocked connect or read can outlive the handle. The thread connects, creates the WAV file,
 * then repeats reading a block and appending it. The handle's calls work on the same State under
 * its lock: a stop only sets a flag and clears the context, and the thread sees the flag once its
 * blocking call returns. It then closes the file and removes it if the capture was discarded or
 * never stored a block.
 */
#include "media/MicrophoneCapture.h"

#include "media/DetachedThread.h"
#include "media/WavWriter.h"

#include <QFile>
#include <QMetaObject>

#include <pulse/error.h>
#include <pulse/simple.h>

#include <mutex>

namespace glimmet::media {

namespace {

// 10 ms blocks: a stop waits on the server for at most one block, and levels see every 75 ms window.
constexpr std::size_t kBlockFrames = MicrophoneCapture::kSampleRate / 100;

struct SimpleFree {
    void operator()(pa_simple* s) const { pa_simple_free(s); }
};
using SimplePtr = std::unique_ptr<pa_simple, SimpleFree>;

}  // namespace

struct MicrophoneCapture::State {
    QString path;
    std::mutex lock;
    // Guarded by lock.
    QObject* context = nullptr;
    Events events;
    bool stopped = false;
    bool discard = false;
    double sumSquares = 0;
    std::int64_t samples = 0;
    std::int64_t frames = 0;

    // Under lock: the context cannot go away while the event is being queued, and Qt drops queued
    // events of an object that is destroyed later.
    void post(std::function<void()> call) {
        if (context && !stopped) QMetaObject::invokeMethod(context, std::move(call), Qt::QueuedConnection);
    }
    void postFailure(MicrophoneFailure failure) {
        post([failed = events.failed, failure] { failed(failure); });
    }

    static void run(const std::shared_ptr<State>& state);
};

void MicrophoneCapture::State::run(const std::shared_ptr<State>& s) {
    const pa_sample_spec spec{PA_SAMPLE_S16LE, kSampleRate, 1};
    pa_buffer_attr attr;
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = static_cast<std::uint32_t>(-1);
    attr.prebuf = static_cast<std::uint32_t>(-1);
    attr.minreq = static_cast<std::uint32_t>(-1);
    // 480 frames of 2 bytes make 960-byte fragments, so the server delivers about every 10 ms; the
    // fields left at -1 take its defaults.
    attr.fragsize = static_cast<std::uint32_t>(kBlockFrames * sizeof(std::int16_t));
    int error = 0;
    SimplePtr pa(pa_simple_new(nullptr, "Glimmet", PA_STREAM_RECORD, nullptr, "Voice", &spec, nullptr, &attr, &error));
    if (!pa) {
        std::lock_guard guard(s->lock);
        s->postFailure(error == PA_ERR_ACCESS ? MicrophoneFailure::denied : MicrophoneFailure::unavailable);
        return;
    }
    {
        // A stop during the connect ends the thread here, before there is a file to remove.
        std::lock_guard guard(s->lock);
        if (s->stopped) return;
    }
    auto created = WavWriter::create(s->path, kSampleRate, 1);
    if (!created) {
        std::lock_guard guard(s->lock);
        s->postFailure(MicrophoneFailure::notStarted);
        return;
    }
    std::unique_ptr<WavWriter> writer = std::move(created).value();

    bool started = false;
    std::int16_t block[kBlockFrames];
    for (;;) {
        const bool read = pa_simple_read(pa.get(), block, sizeof block, &error) >= 0;
        // Locked only after the read, so stop() does not wait for the server, and held through the
        // append, so no block can follow a stop.
        std::lock_guard guard(s->lock);
        if (s->stopped) break;
        if (!read || !writer->append(block, kBlockFrames)) {
            if (started)
                s->post(s->events.interrupted);
            else
                s->postFailure(MicrophoneFailure::notStarted);
            // Set after the event is posted, since post() drops events once stopped is true.
            s->stopped = true;
            break;
        }
        for (const std::int16_t sample : block) {
            // Full scale becomes 1: a sample of -16384 gives -0.5 and adds 0.25.
            const double x = sample / 32768.0;
            s->sumSquares += x * x;
        }
        s->samples += static_cast<std::int64_t>(kBlockFrames);
        s->frames = writer->frames();
        if (!started) {
            started = true;
            s->post(s->events.started);
        }
    }
    // Closed before the file may be removed, and outside the lock so that the owner's calls do not
    // wait for it.
    writer.reset();
    pa.reset();
    bool remove = !started;
    {
        std::lock_guard guard(s->lock);
        remove = remove || s->discard;
    }
    if (remove) QFile::remove(s->path);
}

MicrophoneCapture::MicrophoneCapture(const QString& path, QObject* context, Events events)
    : m_state(std::make_shared<State>()) {
    // Set before the thread starts, so no lock is needed; run() reads the path unlocked, so it
    // must not change later.
    m_state->path = path;
    m_state->context = context;
    m_state->events = std::move(events);
    // It ends within a block of a stop, or when the server answers a pending connect.
    if (!runDetached([state = m_state] { State::run(state); })) {
        std::lock_guard guard(m_state->lock);
        m_state->postFailure(MicrophoneFailure::unavailable);
        m_state->stopped = true;
    }
}

MicrophoneCapture::~MicrophoneCapture() { stop(); }

std::int64_t MicrophoneCapture::stop() {
    std::lock_guard guard(m_state->lock);
    m_state->stopped = true;
    m_state->context = nullptr;
    return m_state->frames;
}

void MicrophoneCapture::discard() {
    std::lock_guard guard(m_state->lock);
    m_state->stopped = true;
    m_state->discard = true;
    m_state->context = nullptr;
}

std::optional<double> MicrophoneCapture::takeMeanSquare() {
    std::lock_guard guard(m_state->lock);
    if (m_state->samples == 0) return std::nullopt;
    // 480 samples of 0.5 sum to 120 and give 0.25; both sums then restart for the next call.
    const double mean = m_state->sumSquares / static_cast<double>(m_state->samples);
    m_state->sumSquares = 0;
    m_state->samples = 0;
    return mean;
}

}  // namespace glimmet::media
