/*
 * Feeds one decoded file to an AudioOutput and tells by polling whether it still sounds. The
 * output pulls samples from FileSound, which shares its frame count and end flag with the player
 * through Progress. A play asked for before the output is ready is remembered in m_wanted and
 * started by the ready event.
 */
#include "media/SoundFilePlayer.h"

#include "media/AudioOutput.h"
#include "media/AudioReader.h"

#include <atomic>
#include <cstring>

namespace glimmet::media {

// Frames handed to the output so far, and whether the file has ended; written on the output's thread.
struct SoundFilePlayer::Progress {
    std::atomic<std::int64_t> frames{0};
    std::atomic<bool> ended{false};
};

namespace {

constexpr std::uint64_t kRun = 1;

class FileSound final : public SoundSource {
public:
    FileSound(std::unique_ptr<AudioReader> reader, std::shared_ptr<SoundFilePlayer::Progress> progress)
        : m_reader(std::move(reader)), m_progress(std::move(progress)) {}

    Result<int> read(std::int16_t* out, int frames) override {
        // After the end the reader is not asked again until a successful seek clears the flag.
        if (m_progress->ended) return 0;
        const Result<int> got = m_reader->read(frames);
        if (!got) return got.failure();
        if (*got <= 0) {
            m_progress->ended = true;
            return 0;
        }
        // Takes one 16-bit sample per frame from plane 0, so the reader has to deliver a single
        // channel in that format.
        std::memcpy(out, m_reader->plane(0), static_cast<std::size_t>(*got) * sizeof(std::int16_t));
        m_progress->frames += *got;
        return *got;
    }
    void seek(std::int64_t frame) override {
        if (m_reader->seek(frame)) {
            m_progress->frames = frame;
            m_progress->ended = false;
        }
    }

private:
    std::unique_ptr<AudioReader> m_reader;
    std::shared_ptr<SoundFilePlayer::Progress> m_progress;
};

}  // namespace

SoundFilePlayer::SoundFilePlayer() : m_progress(std::make_shared<Progress>()) {}

SoundFilePlayer::~SoundFilePlayer() = default;

Result<std::unique_ptr<SoundFilePlayer>> SoundFilePlayer::open(const QString& path) {
    auto reader = AudioReader::open(path, AudioFormat::narrationMix());
    if (!reader) return reader.failure();
    std::unique_ptr<SoundFilePlayer> player(new SoundFilePlayer);
    SoundFilePlayer* raw = player.get();
    AudioOutput::Events events;
    // The events hold a bare pointer, which stays valid when the player is returned because only
    // the owning pointer moves.
    events.ready = [raw] {
        raw->m_ready = true;
        if (raw->m_wanted) raw->m_output->play(kRun, 0);
    };
    events.lost = [raw] { raw->m_failed = true; };
    events.failed = [raw](Failure) { raw->m_failed = true; };
    player->m_output = std::make_unique<AudioOutput>(
        std::make_unique<FileSound>(std::move(reader).value(), player->m_progress), raw, std::move(events));
    return player;
}

bool SoundFilePlayer::play() {
    if (m_failed) return false;
    m_wanted = true;
    if (m_ready) m_output->play(kRun, 0);
    return true;
}

void SoundFilePlayer::stop() {
    m_wanted = false;
    m_output->stop();
}

bool SoundFilePlayer::playing() const {
    if (!m_wanted || m_failed) return false;
    if (!m_progress->ended) return true;
    // Silence follows the end; the file has played once the server has played past it.
    const auto played = m_output->played(kRun);
    // The count is final once the end flag is seen. With 48000 frames handed over and 47000 played
    // this is still true; at 48000 it turns false. An unknown position counts as playing.
    return !played || *played < m_progress->frames;
}

}  // namespace glimmet::media
