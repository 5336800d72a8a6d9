/*
 * Builds the editing objects the controller works with: a clip editor, a live take, and a recorder
 * wrapped in an adapter that forwards its calls and events. The factory's writers go to the editor
 * and the live take but not to the narration. They are passed on as they stand at the time of the
 * call, so useWriters has to come first for an object to get them.
 */
#include "studio/BasicEditing.h"

#include "editing/ClipEditor.h"
#include "editing/ClipRecording.h"
#include "editing/LiveTake.h"
#include "store/ClipTimeline.h"

namespace glimmet {

namespace {

// The recorder behind the controller's narration port.
class VoiceNarration final : public NarrationPort {
public:
    explicit VoiceNarration(const QString& base) : m_recording(std::make_unique<ClipRecording>(base)) {
        // The callbacks hold this adapter's address. It owns the recorder they are set on, so they
        // must not be copied to anything that outlives it.
        m_recording->onStart = [this] { onStart(); };
        m_recording->onStop = [this](std::optional<QString> file, double seconds) { onStop(std::move(file), seconds); };
        // With the recorder as context object, Qt drops the connection when the recorder is
        // destroyed. Both signals end in onChange, which does not say what changed, so a listener
        // has to read the state again.
        QObject::connect(m_recording.get(), &ClipRecording::activeChanged, m_recording.get(), [this] { onChange(); });
        QObject::connect(m_recording.get(), &ClipRecording::issueChanged, m_recording.get(), [this] { onChange(); });
    }

    bool recording() const override { return m_recording->recording(); }
    bool starting() const override { return m_recording->starting(); }
    void startVoice() override { m_recording->startVoice(); }
    void stopVoice() override { m_recording->stopVoice(); }
    void cancelVoice() override { m_recording->cancelVoice(); }
    QString issue() const override { return m_recording->issue(); }
    void clearIssue() override { m_recording->clearIssue(); }
    float level() const override { return m_recording->level(); }
    // The adapter keeps ownership; the pointer is good only as long as the adapter lives.
    ClipRecording* recorder() const override { return m_recording.get(); }

private:
    std::unique_ptr<ClipRecording> m_recording;
};

}  // namespace

std::unique_ptr<ClipEditorPort> BasicEditingFactory::makeEditor(const QString& file, const ClipTimeline& timeline) {
    auto editor = std::make_unique<ClipEditor>(file, timeline);
    editor->holdVoiceFiles(m_writers);
    return editor;
}

std::unique_ptr<LiveTakePort> BasicEditingFactory::makeLiveTake(const QString& movie, double start,
                                                                std::function<double()> now) {
    return std::make_unique<LiveTake>(movie, start, std::move(now), m_writers);
}

std::unique_ptr<NarrationPort> BasicEditingFactory::makeNarration(const QString& base) {
    return std::make_unique<VoiceNarration>(base);
}

}  // namespace glimmet
