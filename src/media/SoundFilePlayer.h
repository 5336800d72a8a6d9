#pragma once

#include "platform/Result.h"

#include <QObject>
#include <QString>

#include <memory>

namespace glimmet::media {

class AudioOutput;

// Plays one sound file to the default sink, from its start to its end. Its state is read by polling,
// as the voice memos are played one after the other; it reports nothing by itself. Main thread only.
class SoundFilePlayer : public QObject {
    Q_OBJECT
public:
    // Fails with the corrupt-file error for a file without decodable sound.
    static Result<std::unique_ptr<SoundFilePlayer>> open(const QString& path);
    ~SoundFilePlayer() override;

    // Starts once the sound server answers; false when there is none to play to.
    bool play();
    void stop();
    // Started and neither ended, stopped nor failed.
    bool playing() const;
    // The server went away or the file failed to read.
    bool failed() const { return m_failed; }

    struct Progress;

private:
    SoundFilePlayer();

    std::shared_ptr<Progress> m_progress;
    std::unique_ptr<AudioOutput> m_output;
    bool m_ready = false;
    bool m_wanted = false;
    bool m_failed = false;
};

}  // namespace glimmet::media
