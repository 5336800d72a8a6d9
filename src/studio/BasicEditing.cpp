#include "studio/BasicEditing.h"

#include "editing/ClipEditor.h"
#include "editing/ClipRecording.h"
#include "store/ClipTimeline.h"

namespace glimmet {

namespace {

class BasicLiveTake final : public LiveTakePort {
public:
    BasicLiveTake(QString movie, double start, std::function<double()> now)
        : m_movie(std::move(movie)), m_start(start), m_now(std::move(now)) {}

    QString movie() const override { return m_movie; }
    void toggleMic() override {}
    void toggleFreeze(LivePreview*) override {}
    void undoMark() override {}
    void clearMarks() override {}
    bool canUndoMark() const override { return false; }
    QImage frozenFrame() const override { return {}; }
    void finish() override {
        if (m_finished) return;
        m_finished = true;
        m_timeline.liveDuration = m_now ? m_now() - m_start : 0;
    }
    // A take without marks, voice, holds or trims has nothing to render: no sidecar.
    Result<void> save() override {
        if (!m_timeline.needsRender()) return {};
        return m_timeline.save(m_movie);
    }
    void cancel() override {}

private:
    QString m_movie;
    double m_start = 0;
    std::function<double()> m_now;
    bool m_finished = false;
    ClipTimeline m_timeline;
};

// The recorder behind the controller's narration port.
class VoiceNarration final : public NarrationPort {
public:
    explicit VoiceNarration(const QString& base) : m_recording(base) {
        m_recording.onStart = [this] { onStart(); };
        m_recording.onStop = [this](std::optional<QString> file, double seconds) { onStop(std::move(file), seconds); };
    }

    bool recording() const override { return m_recording.recording(); }
    bool starting() const override { return m_recording.starting(); }
    void startVoice() override { m_recording.startVoice(); }
    void stopVoice() override { m_recording.stopVoice(); }
    void cancelVoice() override { m_recording.cancelVoice(); }
    QString issue() const override { return m_recording.issue(); }
    float level() const override { return m_recording.level(); }

private:
    ClipRecording m_recording;
};

}  // namespace

std::unique_ptr<ClipEditorPort> BasicEditingFactory::makeEditor(const QString& file, const ClipTimeline& timeline) {
    return std::make_unique<ClipEditor>(file, timeline);
}

std::unique_ptr<LiveTakePort> BasicEditingFactory::makeLiveTake(const QString& movie, double start,
                                                                std::function<double()> now) {
    return std::make_unique<BasicLiveTake>(movie, start, std::move(now));
}

std::unique_ptr<NarrationPort> BasicEditingFactory::makeNarration(const QString& base) {
    return std::make_unique<VoiceNarration>(base);
}

}  // namespace glimmet
