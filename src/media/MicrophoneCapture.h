#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace glimmet::media {

// Why a capture never started.
enum class MicrophoneFailure {
    denied,       // the server refused this client
    unavailable,  // no server, no source or no stream
    notStarted,   // the stream or the file would not start
};

// Records the default PulseAudio source as 48 kHz mono 16-bit PCM into a WAV file, on a thread of its
// own (the simple API blocks), so the thread that owns it never waits on the server. The file is a
// readable WAV at every moment (WavWriter).
class MicrophoneCapture {
public:
    static constexpr int kSampleRate = 48000;

    struct Events {
        // The first samples are in the file.
        std::function<void()> started = [] {};
        // Nothing was recorded; the capture has ended.
        std::function<void(MicrophoneFailure)> failed = [](MicrophoneFailure) {};
        // The server or the file failed after the start; the file keeps what came before.
        std::function<void()> interrupted = [] {};
    };

    // Starts at once. Events run queued on `context`'s thread, and none after the handle is gone.
    MicrophoneCapture(const QString& path, QObject* context, Events events);
    // Stops as stop() does.
    ~MicrophoneCapture();
    MicrophoneCapture(const MicrophoneCapture&) = delete;
    MicrophoneCapture& operator=(const MicrophoneCapture&) = delete;

    // No sample reaches the file once this returns, and no event follows. Returns the frames the file holds.
    std::int64_t stop();
    // As stop(), and the capture deletes the file it made once its thread is done with it.
    void discard();
    // Mean square of the samples (full scale 1) since the last call, or none when none arrived.
    std::optional<double> takeMeanSquare();

    struct State;

private:
    std::shared_ptr<State> m_state;
};

}  // namespace glimmet::media
