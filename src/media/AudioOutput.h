#pragma once

#include "platform/Result.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace glimmet::media {

// Where an output's sound comes from: 48 kHz mono 16-bit, read on the output's own thread only.
class SoundSource {
public:
    virtual ~SoundSource() = default;
    // Up to `frames` frames from the current position; 0 at the end (silence follows).
    virtual Result<int> read(std::int16_t* out, int frames) = 0;
    virtual void seek(std::int64_t frame) = 0;
};

// Plays a sound source to the default PulseAudio sink, on a thread of its own with its own main loop,
// and publishes how much of it the server has played: that position is the clock of a player. The
// owner's thread only queues commands and reads the last published position; it never waits on the
// server. Each run of playback is a fresh stream, so its played time starts at zero.
class AudioOutput {
public:
    static constexpr int kSampleRate = 48000;

    struct Events {
        // The server answered; runs can start.
        std::function<void()> ready = [] {};
        // No server, or the server went away: nothing plays any more.
        std::function<void()> lost = [] {};
        // The source failed to read.
        std::function<void(Failure)> failed = [](Failure) {};
    };

    // Connects at once; events run queued on `context`'s thread while this object lives.
    AudioOutput(std::unique_ptr<SoundSource> source, QObject* context, Events events);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Starts run `run` from the source's frame `from`; a run already playing stops first.
    void play(std::uint64_t run, std::int64_t from);
    void stop();
    void setMuted(bool muted);

    // Frames of run `run` the server has played, once it says; none for another run or before.
    std::optional<std::int64_t> played(std::uint64_t run) const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

}  // namespace glimmet::media
