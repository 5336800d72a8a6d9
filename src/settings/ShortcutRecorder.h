#pragma once

#include "studio/Chord.h"

#include <QObject>

#include <functional>
#include <optional>

namespace glimmet {

struct KeyPress;

// Waits for the next key-down anywhere in the app and turns it into the new show/hide chord. The filter on
// the application is installed only while recording.
class ShortcutRecorder : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool recording READ recording NOTIFY recordingChanged)
public:
    enum class Step { cancel, passOn, record };
    struct Decision {
        Step step = Step::passOn;
        std::optional<Chord> chord;
        bool operator==(const Decision&) const = default;
    };
    // Escape cancels; a key that makes a chord records it; any other key goes on to the app.
    static Decision decide(const KeyPress& press);

    // `registerChord` hands a recorded chord to the controller.
    explicit ShortcutRecorder(std::function<void(const Chord&)> registerChord, QObject* parent = nullptr);
    ~ShortcutRecorder() override;

    bool recording() const { return m_recording; }
    void toggle();
    // Safe when nothing is recording.
    void stop();
    // Runs one key-down through the recorder; true when it was consumed.
    bool handle(const KeyPress& press);

signals:
    void recordingChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(const Chord&)> m_registerChord;
    bool m_recording = false;
    bool m_filtering = false;
};

}  // namespace glimmet
