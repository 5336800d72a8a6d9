/*
 * Replaces the clip editor and the live take with objects that log each request as a short string
 * and answer from fields the test can set. The factory passes ownership to its caller but keeps
 * raw pointers to the latest editor and take, so a test can reach in while they live. A take's log
 * is shared with the factory and outlasts the take. Problem and microphone texts go through
 * setters that also call onStateChange(), so a test can play a failure the way the controller
 * would hear of it.
 */
#pragma once

#include "store/ClipTimeline.h"
#include "store/Ink.h"
#include "studio/EditingPorts.h"

#include <QStringList>

#include <memory>

// Editing pieces that record what the controller asked of them; every editor, take and recorder the
// factory made stays reachable through it.
class FakeClipEditor : public glimmet::ClipEditorPort {
public:
    // The counts are copied from the timeline once. Later changes to that timeline, or marks drawn
    // through ink(), don't reach them; a test sets the fields itself.
    FakeClipEditor(QString file, const glimmet::ClipTimeline& timeline)
        : hasMarks(!timeline.marks.isEmpty()),
          voices(static_cast<int>(timeline.voice.size())),
          freezes(timeline.freezes ? static_cast<int>(timeline.freezes->size()) : 0),
          m_file(std::move(file)) {}

    QString file() const override { return m_file; }
    void pause() override { calls.append("pause"); }
    void toggle() override { calls.append("toggle"); }
    void undo() override { calls.append("undo"); }
    void clear() override { calls.append("clear"); }
    // A missing end is logged as "-", so trim(1.5, nullopt) reads "trim 1.5 -".
    void trim(std::optional<double> start, std::optional<double> end) override {
        calls.append(QStringLiteral("trim %1 %2")
                         .arg(start ? QString::number(*start) : QStringLiteral("-"),
                              end ? QString::number(*end) : QStringLiteral("-")));
    }
    void seek(double seconds) override { calls.append(QStringLiteral("seek %1").arg(seconds)); }
    bool canUndo() const override { return undoable; }
    double position() const override { return at; }
    bool ready() const override { return isReady; }
    bool playing() const override { return false; }
    bool showsTimeline() const override { return timeline; }
    void setShowsTimeline(bool shows) override { timeline = shows; }
    bool showMarks() const override { return marks; }
    void setShowMarks(bool shows) override { marks = shows; }
    bool inkHasMarks() const override { return hasMarks; }
    int voiceCount() const override { return voices; }
    int freezeCount() const override { return freezes; }
    void restoreLiveMotion() override {
        calls.append("restoreLiveMotion");
        freezes = 0;
    }
    QSize size() const override { return pixels; }
    bool speaking() const override { return talking; }
    glimmet::Ink& ink() override { return *m_ink; }
    // The question itself is logged, so a test can check that it came before beginVoice() or
    // narrateStill().
    bool canNarrate() override {
        calls.append("canNarrate");
        return narratable;
    }
    void beginVoice() override {
        calls.append("beginVoice");
        talking = true;
    }
    void narrateStill(QList<glimmet::ClipTimeline::Mark> marks) override {
        calls.append(QStringLiteral("narrateStill %1").arg(marks.size()));
        talking = true;
    }
    void finishVoice(std::optional<QString> file, double duration) override {
        calls.append(QStringLiteral("finishVoice %1 %2").arg(file.value_or(QStringLiteral("-"))).arg(duration));
        talking = false;
        // Only a take with a file and a length above zero adds a voice. finishVoice(nullopt, 0)
        // logs "finishVoice - 0", ends speaking and leaves the count as it was.
        if (file && duration > 0) ++voices;
    }
    void removeNarration() override {
        calls.append("removeNarration");
        voices = 0;
    }
    // The hook is only stored. Nothing in this class runs it, so a test that wants the change told
    // calls `changed` itself.
    void setChanged(std::function<void()> hook) override { changed = std::move(hook); }
    const std::optional<QString>& error() const override { return problem; }
    // Goes through setProblem(), so onStateChange() runs even when there was no error to clear.
    void clearError() override { setProblem(std::nullopt); }
    // As a failed save sets it, with the change told.
    void setProblem(std::optional<QString> text) {
        problem = std::move(text);
        onStateChange();
    }

    QStringList calls;
    std::optional<QString> problem;
    bool hasMarks = false;
    int voices = 0;
    int freezes = 0;
    bool undoable = false;
    double at = 2.5;
    bool isReady = true;
    bool timeline = true;
    bool marks = true;
    QSize pixels;
    bool talking = false;
    bool narratable = true;
    std::function<void()> changed;

private:
    QString m_file;
    std::unique_ptr<glimmet::Ink> m_ink = std::make_unique<glimmet::Ink>(false);
};

// Logs into a shared list and changes little else: toggleMic() leaves micActive() false, and
// toggleFreeze() leaves `frozen` as the test set it.
class FakeLiveTake : public glimmet::LiveTakePort {
public:
    explicit FakeLiveTake(QString movie) : m_movie(std::move(movie)) {}

    QString movie() const override { return m_movie; }
    glimmet::Ink& ink() override { return *m_ink; }
    void toggleMic() override { calls->append("mic"); }
    bool micActive() const override { return false; }
    void toggleFreeze(glimmet::LivePreview*) override { calls->append("freeze"); }
    void undoMark() override { calls->append("undo"); }
    void clearMarks() override { calls->append("clear"); }
    bool canUndoMark() const override { return true; }
    QImage frozenFrame() const override { return frozen; }
    glimmet::ClipRecording* mic() const override { return microphone; }
    void finish() override { calls->append("finish"); }
    // The request is logged before the failure is decided, so a failed save still shows as "save"
    // in the list.
    glimmet::Result<void> save() override {
        calls->append("save");
        if (failSave) return glimmet::Failure{QStringLiteral("test"), 1, QStringLiteral("disk full")};
        return {};
    }
    void cancel() override { calls->append("cancel"); }
    QString micIssue() const override { return micText; }
    // Clearing is told as a change too, through the same path as setting a text.
    void clearMicIssue() override { setMicIssue({}); }
    // As a microphone failure sets it, with the change told.
    void setMicIssue(const QString& text) {
        micText = text;
        onStateChange();
    }

    // Kept by the factory, so a test can read them after the take is gone.
    std::shared_ptr<QStringList> calls = std::make_shared<QStringList>();
    bool failSave = false;
    // A null image until the test sets one, which frozenFrame() then hands out.
    QImage frozen;
    // A recorder of the test's, reported as the take's microphone.
    glimmet::ClipRecording* microphone = nullptr;
    QString micText;

private:
    QString m_movie;
    std::unique_ptr<glimmet::Ink> m_ink = std::make_unique<glimmet::Ink>(false);
};

class FakeEditingFactory : public glimmet::EditingFactory {
public:
    std::unique_ptr<glimmet::ClipEditorPort> makeEditor(const QString& file,
                                                        const glimmet::ClipTimeline& timeline) override {
        auto editor = std::make_unique<FakeClipEditor>(file, timeline);
        // Taken before ownership leaves with the return. The pointer is valid only while the
        // caller keeps the editor, and the next makeEditor() overwrites it.
        lastEditor = editor.get();
        return editor;
    }
    std::unique_ptr<glimmet::LiveTakePort> makeLiveTake(const QString& movie, double,
                                                        std::function<double()>) override {
        auto take = std::make_unique<FakeLiveTake>(movie);
        // Copied when the take is made, so failTakeSave has to be set beforehand. For a take that
        // already exists, set lastTake->failSave instead.
        take->failSave = failTakeSave;
        // Shares the list rather than copying it, so entries such as "cancel" logged later still
        // show up here. The next take brings a new list, and a test that needs the old one must
        // hold its own pointer.
        takeCalls = take->calls;
        lastTake = take.get();
        return take;
    }
    // No narration recorder is made; the caller gets null and has to cope with that.
    std::unique_ptr<glimmet::NarrationPort> makeNarration(const QString&) override { return nullptr; }

    FakeClipEditor* lastEditor = nullptr;
    std::shared_ptr<QStringList> takeCalls;
    // The take made last; gone once the controller drops it.
    // The last take made; gone with the controller's take.
    FakeLiveTake* lastTake = nullptr;
    bool failTakeSave = false;
};
