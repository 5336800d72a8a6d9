/*
 * Plays a sound source through PulseAudio on a detached thread and publishes the played position.
 * The owner's calls queue commands in a shared State and wake the thread's main loop; the thread
 * takes them out in batches and Engine carries them out. Engine's write callback pulls samples
 * from the source whenever the server asks for more, and a timer publishes the position that
 * played() reads. State's lock guards whatever both threads touch, and it is not recursive, so
 * code that holds it must not call anything that takes it.
 */
#include "media/AudioOutput.h"

#include "media/DetachedThread.h"

#include <QMetaObject>

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/rtclock.h>
#include <pulse/stream.h>

#include <pthread.h>

#include <deque>
#include <mutex>
#include <vector>

namespace glimmet::media {

namespace {

constexpr std::size_t kBytesPerFrame = sizeof(std::int16_t);
// 200 ms in the server: enough to ride out a sound thread held up by a busy machine or a voice file
// opening mid-clip (at 40 ms such a moment was heard as a break). Starting and stopping stay quick: the
// first request fills the buffer at once, and a stopped run's stream is dropped with what it held.
constexpr std::uint32_t kTargetBytes = AudioOutput::kSampleRate / 5 * kBytesPerFrame;
// 10 ms, or 480 frames in 960 bytes: the least the server should ask for at a time.
constexpr std::uint32_t kRequestBytes = AudioOutput::kSampleRate / 100 * kBytesPerFrame;
// How often the played position is published while a run plays.
constexpr pa_usec_t kPublishMicroseconds = 4000;

// `run` and `from` count for play alone, `muted` for mute alone.
struct Command {
    enum Kind { play, stop, mute, quit } kind;
    std::uint64_t run = 0;
    std::int64_t from = 0;
    bool muted = false;
};

}  // namespace

// Held by the owner and by the thread through a shared pointer, so it outlives whichever of them
// ends first.
struct AudioOutput::State {
    std::unique_ptr<SoundSource> source;
    mutable std::mutex lock;
    // Guarded by lock.
    QObject* context = nullptr;
    Events events;
    // Null until the thread has made its loop and again before it frees it; send() then just
    // queues.
    pa_mainloop* loop = nullptr;
    std::deque<Command> commands;
    std::uint64_t publishedRun = 0;
    std::optional<std::int64_t> publishedFrames;

    // The caller holds the lock. The destructor clears `context` under the same lock, so no event
    // is queued once it has done so.
    void post(std::function<void()> call) {
        if (context) QMetaObject::invokeMethod(context, std::move(call), Qt::QueuedConnection);
    }
    void send(Command command) {
        std::lock_guard guard(lock);
        commands.push_back(command);
        // Woken under the lock, because the thread clears `loop` under it before freeing the loop.
        if (loop) pa_mainloop_wakeup(loop);
    }
    void publish(std::uint64_t run, std::optional<std::int64_t> frames) {
        std::lock_guard guard(lock);
        publishedRun = run;
        publishedFrames = frames;
    }

    static void run(const std::shared_ptr<State>& state);
};

namespace {

// Everything the output's thread keeps; its callbacks run there alone.
struct Engine {
    AudioOutput::State* state = nullptr;
    pa_mainloop_api* api = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    pa_time_event* publisher = nullptr;
    bool connected = false;
    // Stays set once set: startStream then refuses every later run.
    bool lost = false;
    bool quit = false;
    // Kept here because each run has a new stream, which gets it in applyMute once it is ready.
    bool muted = false;
    // The run now playing, 0 for none.
    std::uint64_t run = 0;
    std::vector<std::int16_t> buffer;

    // Several callbacks can report the same loss; only the first one is passed on.
    void loseServer() {
        if (lost) return;
        lost = true;
        dropStream();
        std::lock_guard guard(state->lock);
        state->post(state->events.lost);
    }

    void dropStream() {
        if (!stream) return;
        // The callbacks go first: disconnecting ends the stream, and streamState would take that
        // for a lost server.
        pa_stream_set_write_callback(stream, nullptr, nullptr);
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
        stream = nullptr;
    }

    void applyMute() {
        // The server knows the stream by an index it has only once ready. A mute that comes
        // earlier is kept in `muted` and applied from streamState.
        if (!stream || pa_stream_get_state(stream) != PA_STREAM_READY) return;
        if (pa_operation* op =
                pa_context_set_sink_input_mute(context, pa_stream_get_index(stream), muted, nullptr, nullptr))
            pa_operation_unref(op);
    }

    // Called both by a play command and when the connection is ready, so a run asked for before
    // the server answered starts as soon as it does.
    void startStream() {
        if (!connected || lost || run == 0 || stream) return;
        const pa_sample_spec spec{PA_SAMPLE_S16LE, AudioOutput::kSampleRate, 1};
        stream = pa_stream_new(context, "Clip", &spec, nullptr);
        if (!stream) return loseServer();
        pa_stream_set_state_callback(stream, &Engine::streamState, this);
        pa_stream_set_write_callback(stream, &Engine::write, this);
        pa_buffer_attr attr;
        // The largest unsigned value leaves a setting to the server. For `prebuf` that means
        // playback starts once the target length is filled.
        attr.maxlength = static_cast<std::uint32_t>(-1);
        attr.tlength = kTargetBytes;
        attr.prebuf = static_cast<std::uint32_t>(-1);
        attr.minreq = kRequestBytes;
        attr.fragsize = static_cast<std::uint32_t>(-1);
        // Interpolation with automatic updates lets pa_stream_get_time give a position between the
        // server's reports; the latency flag makes the target length cover the device's share too.
        const auto flags =
            pa_stream_flags_t(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY);
        if (pa_stream_connect_playback(stream, nullptr, &attr, flags, nullptr, nullptr) < 0) return loseServer();
        // The position is published only while a run plays; an idle output never wakes.
        if (publisher)
            pa_context_rttime_restart(context, publisher, pa_rtclock_now() + kPublishMicroseconds);
        else
            publisher = pa_context_rttime_new(context, pa_rtclock_now() + kPublishMicroseconds, &Engine::tick, this);
    }

    void handle(const Command& c) {
        switch (c.kind) {
            case Command::play:
                // The old stream has to go first, since startStream does nothing while one exists.
                // The source is moved before the new stream can ask for samples.
                dropStream();
                run = c.run;
                state->source->seek(c.from);
                // Until the new stream reports a time, played() has the run but no position for
                // it.
                state->publish(run, std::nullopt);
                startStream();
                return;
            case Command::stop:
                dropStream();
                run = 0;
                state->publish(0, std::nullopt);
                return;
            case Command::mute:
                muted = c.muted;
                applyMute();
                return;
            case Command::quit: quit = true; return;
        }
    }

    void publishPosition() {
        if (!stream || pa_stream_get_state(stream) != PA_STREAM_READY) return;
        pa_usec_t played = 0;
        // Fails while the server has sent no timing yet; the last published value then stays.
        if (pa_stream_get_time(stream, &played) < 0) return;
        // Multiplied before dividing to keep the fraction: 500000 µs gives 24000 frames.
        state->publish(run, static_cast<std::int64_t>(played * AudioOutput::kSampleRate / 1000000));
    }

    static void contextState(pa_context* c, void* data) {
        auto* e = static_cast<Engine*>(data);
        switch (pa_context_get_state(c)) {
            case PA_CONTEXT_READY: {
                e->connected = true;
                {
                    // The lock is let go before startStream, which may call loseServer, and that
                    // takes it again.
                    std::lock_guard guard(e->state->lock);
                    e->state->post(e->state->events.ready);
                }
                e->startStream();
                return;
            }
            case PA_CONTEXT_FAILED:
            case PA_CONTEXT_TERMINATED: e->loseServer(); return;
            default: return;
        }
    }

    static void streamState(pa_stream* s, void* data) {
        auto* e = static_cast<Engine*>(data);
        switch (pa_stream_get_state(s)) {
            case PA_STREAM_READY: e->applyMute(); return;
            case PA_STREAM_FAILED:
            case PA_STREAM_TERMINATED: e->loseServer(); return;
            default: return;
        }
    }

    static void tick(pa_mainloop_api*, pa_time_event* event, const struct timeval*, void* data) {
        auto* e = static_cast<Engine*>(data);
        // The timer fires once per arming. With no stream it is disarmed but kept, and startStream
        // arms it again.
        if (!e->stream) return e->api->time_restart(event, nullptr);
        e->publishPosition();
        pa_context_rttime_restart(e->context, event, pa_rtclock_now() + kPublishMicroseconds);
    }

    static void write(pa_stream* s, std::size_t bytes, void* data) {
        auto* e = static_cast<Engine*>(data);
        const std::size_t frames = bytes / kBytesPerFrame;
        // Zeroed first, so whatever the source doesn't fill plays as silence.
        e->buffer.assign(frames, 0);
        std::size_t filled = 0;
        while (filled < frames) {
            auto got = e->state->source->read(e->buffer.data() + filled, static_cast<int>(frames - filled));
            if (!got) {
                // The stream is gone after this, so nothing may be written to it. With run 0,
                // nothing starts until the next play.
                e->dropStream();
                e->run = 0;
                std::lock_guard guard(e->state->lock);
                e->state->post([failed = e->state->events.failed, f = got.failure()] { failed(f); });
                return;
            }
            if (*got <= 0) break;  // the end: silence keeps the clock running
            filled += static_cast<std::size_t>(*got);
        }
        // With no free callback PulseAudio copies the samples, so the buffer can be used again at
        // once.
        pa_stream_write(s, e->buffer.data(), frames * kBytesPerFrame, nullptr, 0, PA_SEEK_RELATIVE);
        e->publishPosition();
    }
};

}  // namespace

void AudioOutput::State::run(const std::shared_ptr<State>& s) {
    // Named for whoever looks at the app's threads.
    pthread_setname_np(pthread_self(), "clip sound");
    pa_mainloop* loop = pa_mainloop_new();
    Engine e;
    e.state = s.get();
    e.api = pa_mainloop_get_api(loop);
    {
        // Commands sent before this point are found by the first swap below.
        std::lock_guard guard(s->lock);
        s->loop = loop;
    }
    e.context = pa_context_new(e.api, "Glimmet");
    if (!e.context) {
        e.loseServer();
    } else {
        pa_context_set_state_callback(e.context, &Engine::contextState, &e);
        if (pa_context_connect(e.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) e.loseServer();
    }
    // Goes on after the server is lost, as the thread ends on quit or a failed loop.
    while (!e.quit) {
        std::deque<Command> commands;
        {
            std::lock_guard guard(s->lock);
            // Taken out in one go, so they are handled without the lock, which publish() needs.
            commands.swap(s->commands);
        }
        for (const Command& c : commands) e.handle(c);
        // Checked before iterating, which would block with no further command to wake it.
        if (e.quit) break;
        if (pa_mainloop_iterate(loop, 1, nullptr) < 0) break;
    }
    // The stream and timer go before their context, and the context before the loop. Its callback
    // is cleared first, or disconnecting would be reported as a loss.
    e.dropStream();
    if (e.context) {
        if (e.publisher) e.api->time_free(e.publisher);
        pa_context_set_state_callback(e.context, nullptr, nullptr);
        pa_context_disconnect(e.context);
        pa_context_unref(e.context);
    }
    {
        std::lock_guard guard(s->lock);
        s->loop = nullptr;
    }
    pa_mainloop_free(loop);
}

AudioOutput::AudioOutput(std::unique_ptr<SoundSource> source, QObject* context, Events events)
    : m_state(std::make_shared<State>()) {
    m_state->source = std::move(source);
    m_state->context = context;
    m_state->events = std::move(events);
    // It ends on the quit command, without anyone waiting for it.
    if (!runDetached([state = m_state] { State::run(state); })) {
        std::lock_guard guard(m_state->lock);
        m_state->post(m_state->events.lost);
    }
}

AudioOutput::~AudioOutput() {
    {
        std::lock_guard guard(m_state->lock);
        // Cleared before quit is sent, so the thread can post nothing more while it winds down
        // unwaited for.
        m_state->context = nullptr;
    }
    m_state->send({Command::quit});
}

// `run` must not be 0, which stands for no run and starts no stream.
void AudioOutput::play(std::uint64_t run, std::int64_t from) { m_state->send({Command::play, run, from}); }

void AudioOutput::stop() { m_state->send({Command::stop}); }

void AudioOutput::setMuted(bool muted) { m_state->send({Command::mute, 0, 0, muted}); }

std::optional<std::int64_t> AudioOutput::played(std::uint64_t run) const {
    std::lock_guard guard(m_state->lock);
    // A run just asked for is unknown here until the thread has handled its command.
    if (m_state->publishedRun != run) return std::nullopt;
    return m_state->publishedFrames;
}

}  // namespace glimmet::media
