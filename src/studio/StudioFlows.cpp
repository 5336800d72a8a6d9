#include "studio/Studio.h"

#include "platform/FileErrors.h"
#include "platform/IslandShell.h"
#include "platform/Pasteboard.h"
#include "platform/RunningApps.h"
#include "platform/SafeName.h"
#include "media/SoundFilePlayer.h"
#include "sharing/ShareShelf.h"
#include "store/AppSettings.h"
#include "store/SidecarWriter.h"
#include "studio/CopyLabels.h"

#include <QFileInfo>
#include <QPointer>

namespace glimmet {

// The narration, memo, ink and copy flows reached from the dispatcher.

namespace {

QString extensionOf(const QString& file) { return QFileInfo(file).suffix().toLower(); }

// Plays a thought's voice memos one after the other, polling the player. Destroying it stops the
// playback; reaching the end or a memo that cannot play tells the controller.
class MemoPlayback final : public ScheduledCall {
public:
    MemoPlayback(Clock& clock, QStringList files, std::function<void(const ScheduledCall*, bool)> ended)
        : m_clock(clock), m_files(std::move(files)), m_ended(std::move(ended)) {}
    ~MemoPlayback() override {
        m_poll.reset();
        if (m_player) m_player->stop();
    }

    void next() {
        if (m_player) m_player->stop();
        m_player.reset();
        if (m_files.isEmpty()) return m_ended(this, true);
        auto player = media::SoundFilePlayer::open(m_files.takeFirst());
        if (!player || !player.value()->play()) return m_ended(this, false);
        m_player = std::move(player).value();
        poll();
    }

private:
    void poll() {
        if (m_player->failed()) return m_ended(this, false);
        if (!m_player->playing()) return next();
        m_poll = m_clock.after(Studio::kMemoPollSeconds, [this] { poll(); });
    }

    Clock& m_clock;
    QStringList m_files;
    std::function<void(const ScheduledCall*, bool)> m_ended;
    std::unique_ptr<media::SoundFilePlayer> m_player;
    std::unique_ptr<ScheduledCall> m_poll;
};

}  // namespace

void Studio::setVoice(std::unique_ptr<NarrationPort> voice) {
    m_voice = std::move(voice);
    if (m_voice) m_voice->onChange = [this] { emit voiceChanged(); };
    emit voiceChanged();
}

void Studio::dropVoice() {
    if (!m_voice) return;
    if (!m_voice->issue().isEmpty()) setInfo(m_voice->issue());
    // The recorder may be the one reporting; it goes once it has returned.
    m_voice->onChange = [] {};
    m_retiredVoices.push_back(std::move(m_voice));
    QMetaObject::invokeMethod(
        this, [this] { m_retiredVoices.clear(); }, Qt::QueuedConnection);
    emit voiceChanged();
}

void Studio::stopVoice() {
    if (!m_voice) return;
    m_voice->stopVoice();
    dropVoice();
}

void Studio::cancelVoice() {
    if (!m_voice) return;
    m_voice->cancelVoice();
    dropVoice();
}

Ink* Studio::takeInk() const {
    if (recording()) return m_liveTake ? &m_liveTake->ink() : nullptr;
    if (m_editor && m_editor->speaking()) return &m_editor->ink();
    return nullptr;
}

void Studio::talk() {
    cancelMemoPlayback();
    if (busy() || m_page != Page::editor) return;
    const QString file = currentFile();
    if (file.isEmpty()) return;
    setShortcuts(false);
    // The same command finishes a running take.
    if (m_voice && (m_voice->recording() || m_voice->starting())) return stopVoice();
    stopVoice();
    setInfo({});
    if (m_editor && !m_editor->canNarrate()) return;
    // A first take writes a fresh sidecar: one that could not be read is kept aside first.
    if (!m_editor && !ClipTimeline::setAsideUnreadable(file)) return setInfo(kSidecarUnreadable);
    std::unique_ptr<NarrationPort> voice = m_editing->makeNarration(file);
    if (!voice) return;
    QPointer<Studio> weak(this);
    voice->onStart = [weak, file] {
        if (!weak) return;
        emit weak->voiceChanged();
        if (weak->m_editor) return weak->m_editor->beginVoice();
        std::unique_ptr<ClipEditorPort> editor = weak->makeEditor(file, ClipTimeline{});
        editor->narrateStill(weak->m_still->marks());
        weak->setEditor(std::move(editor));
    };
    voice->onStop = [weak, file](std::optional<QString> take, double seconds) {
        if (!weak) return;
        if (weak->m_editor) {
            weak->m_editor->finishVoice(std::move(take), seconds);
            // A discarded first take over a screenshot brings back the plain still with its ink.
            if (extensionOf(file) == QStringLiteral("png") && weak->m_editor->voiceCount() == 0) weak->loadMedia();
        }
        weak->dropVoice();
    };
    NarrationPort* raw = voice.get();
    setVoice(std::move(voice));
    raw->startVoice();
}

void Studio::removeNarration() {
    if (busy() || isNarrating() || m_page != Page::editor) return;
    if (!m_editor || m_editor->voiceCount() == 0) return;
    m_editor->removeNarration();
    showToast(kNarrationRemoved);
}

void Studio::playMemo() {
    if (m_memoPlayback) return cancelMemoPlayback();
    if (m_page != Page::editor || m_voice) return;
    const auto thought = m_shelf->item(m_selected);
    if (!thought || thought->voice.isEmpty()) return;
    QStringList files;
    // A name that is not one of a file in the folder plays nothing and says so.
    for (const QString& memo : thought->voice) {
        const auto name = bareFileName(memo);
        files.append(name ? m_shelf->root() + u'/' + *name : QString());
    }
    QPointer<Studio> weak(this);
    auto playback = std::make_unique<MemoPlayback>(*m_clock, files, [weak](const ScheduledCall* which, bool ok) {
        // Reported from inside the playback: it is let go once it has returned.
        QMetaObject::invokeMethod(
            weak.data(),
            [weak, which, ok] {
                if (!weak || weak->m_memoPlayback.get() != which) return;
                weak->memoPlaybackEnded(which);
                if (!ok) weak->setInfo(kMemoUnplayable);
            },
            Qt::QueuedConnection);
    });
    MemoPlayback* raw = playback.get();
    m_memoPlayback = std::move(playback);
    emit memoPlaybackChanged();
    raw->next();
}

void Studio::memoPlaybackEnded(const ScheduledCall* playback) {
    if (m_memoPlayback.get() != playback) return;
    m_memoPlayback.reset();
    emit memoPlaybackChanged();
}

void Studio::saveInk() {
    if (m_editor || m_page != Page::editor || m_selected.isNull()) return;
    // Saving before the sidecar is read would write over the marks it holds; they are saved together
    // once it is.
    if (m_timelineLoadTask) return;
    const QString file = currentFile();
    if (file.isEmpty() || extensionOf(file) != QStringLiteral("png")) return;
    ClipTimeline timeline;
    timeline.marks = m_still->marks();
    // Written off the main thread, one that could not be read kept aside first; until it is on disk,
    // everything that reads the sidecar gets these marks.
    QPointer<Studio> weak(this);
    SidecarWriter::shared().write(file, std::move(timeline), this, [weak](Result<void> written) {
        if (weak && !written) weak->setInfo(kDrawingNotSaved);
    });
    m_shelf->edit(m_selected, [](Thought&) {});
}

ThoughtShelf& Studio::shelf() const { return *m_shelf; }

QSet<QUuid> Studio::copyTargets() const {
    if (m_page == Page::home) {
        if (const auto stack = liveStack()) return {stack->id};
        return {};
    }
    if (m_page == Page::editor && !m_selected.isNull()) return {m_selected};
    return ids();
}

bool Studio::hasMarks(const QSet<QUuid>& ids) const {
    // Nothing to look for: no need of the list (the store may still be reading it).
    if (ids.isEmpty()) return false;
    for (const Thought& thought : m_shelf->thoughts())
        if (ids.contains(thought.id) && m_shelf->badges(thought).hasMarks) return true;
    return false;
}

bool Studio::canCopy() const {
    if (m_page == Page::editor || liveStack()) return true;
    return inGallery() && !ids().isEmpty();
}

namespace {

CopyLabelState labelState(const Studio& studio, const ThoughtShelf& shelf, const AppSettings& settings) {
    CopyLabelState s;
    s.includeAgentDetails = settings.includeAgentDetails();
    s.targetsHaveMarks = studio.hasMarks(studio.copyTargets());
    s.onEditor = studio.page() == Page::editor;
    if (const auto thought = shelf.item(studio.selected())) {
        s.selectedFileCount = static_cast<int>(thought->files.size());
        s.selectedFirstFile = thought->files.value(0);
    }
    s.editorHasVoice = studio.editor() && studio.editor()->voiceCount() > 0;
    s.hasLiveStack = studio.liveStack().has_value();
    s.idsCount = static_cast<int>(studio.ids().size());
    s.modifier = studio.copyModifier();
    return s;
}

bool anyPreparing(const ThoughtShelf& shelf, const QSet<QUuid>& ids) {
    for (const Thought& thought : shelf.thoughts()) {
        if (!ids.contains(thought.id)) continue;
        for (const QString& name : thought.files)
            if (shelf.preparing().contains(QFileInfo(name).fileName())) return true;
    }
    return false;
}

}  // namespace

QString Studio::editorCopyLabel() const { return glimmet::editorCopyLabel(labelState(*this, *m_shelf, *m_settings)); }
QString Studio::defaultCopyLabel() const { return glimmet::defaultCopyLabel(labelState(*this, *m_shelf, *m_settings)); }
QString Studio::copyButtonLabel() const { return glimmet::copyButtonLabel(labelState(*this, *m_shelf, *m_settings)); }

void Studio::shareAndCollapse(bool alternate) { shareAndCollapse(std::nullopt, true, alternate); }

void Studio::shareAndCollapse(const std::optional<QSet<QUuid>>& targets, bool reactivatePrevious, bool alternate) {
    if (isNarrating()) return;
    const QSet<QUuid> chosen = targets ? *targets : copyTargets();
    if (chosen.isEmpty()) return;
    // Option turns the preference around for one copy; a copy without marks never carries details.
    const bool details = alternate != m_settings->includeAgentDetails() && hasMarks(chosen);
    const QUuid pillID = chosen.contains(m_selected) ? m_selected : firstInStoreOrder(chosen);
    const auto thought = m_shelf->item(pillID);
    if (!thought || thought->files.isEmpty()) return;
    const QString current = currentFile();
    const QString pillFile = m_page == Page::editor && pillID == m_selected && !current.isEmpty()
                                 ? current
                                 : m_shelf->fileURL(QFileInfo(thought->files.first()).fileName()).value_or(QString());

    m_pillAutoHideTask.reset();
    m_shelf->flushPendingPersist();
    stopVoice();
    cancelMemoPlayback();
    if (m_editor) m_editor->pause();
    m_shelf->queueClips(chosen);
    const bool rendering = anyPreparing(*m_shelf, chosen);

    m_shelf->move(chosen, ThoughtBucket::shared, m_clock->date());
    if (chosen.contains(m_openThoughtID)) setOpenThoughtID({});
    const bool usePill = m_settings->showCopiedPill() || rendering || details;
    if (usePill) m_shell->prepareForPill();

    collapseForPill();
    setSavedID(usePill ? pillID : QUuid());
    setSavedFile(usePill ? pillFile : QString());
    // This share replaces any agent copy still being prepared for the pill.
    cancelAgentCopy();
    setAgentIDs(details ? chosen : QSet<QUuid>());
    const bool preparing = details || rendering;
    setPillPreparing(preparing);
    setPillCopied(!preparing);
    setPillShelved(false);
    setPillRetryCopy(false);
    if (usePill) setPage(Page::pill);
    updatePreview();

    const bool plainText = m_settings->copyNoteAsPlainText();
    if (details) {
        prepareAgentCopy();
    } else if (rendering) {
        // The copy waits for the renders, and then writes only if the pill still stands for this
        // thought and nobody copied anything else meanwhile.
        const long long changeCount = m_pasteboard->changeCount();
        QPointer<Studio> weak(this);
        m_shelf->waitForClips(chosen, [weak, chosen, pillID, changeCount, plainText] {
            if (!weak || weak->m_savedID != pillID) return;
            bool copied = false;
            if (weak->m_pasteboard->changeCount() == changeCount)
                copied = weak->m_shelf->copyFiles(chosen, *weak->m_pasteboard, plainText).ok();
            weak->setPillPreparing(false);
            weak->setPillCopied(copied);
            weak->setPillRetryCopy(!copied);
            if (weak->m_page == Page::pill && !weak->m_pillHovered) weak->schedulePillAutoHide();
        });
    } else {
        if (!m_shelf->copyFiles(chosen, *m_pasteboard, plainText).ok()) {
            setPillCopied(false);
            setPillRetryCopy(true);
        }
        if (usePill) {
            if (!m_pillHovered) schedulePillAutoHide();
        } else {
            hideCompletely(true, true);
        }
    }
    if (reactivatePrevious && m_settings->refocusPreviousApp() && m_previousApp) m_apps->activate(*m_previousApp);
}

void Studio::copyPillThought() {
    if (m_savedID.isNull()) return;
    const bool plainText = m_settings->copyNoteAsPlainText();
    Result<void> copied;
    if (m_agentPackage) {
        copied = writeAgentPackage(*m_agentPackage, plainText);
    } else if (!m_agentIDs.isEmpty()) {
        // The package was never built: build it again from fresh renders.
        setPillRetryCopy(false);
        setPillPreparing(true);
        m_shelf->queueClips(m_agentIDs);
        prepareAgentCopy();
        return;
    } else {
        copied = m_shelf->copyFiles({m_savedID}, *m_pasteboard, plainText);
    }
    if (!copied) {
        setInfo(copied.failure().message);
        return;
    }
    setPillRetryCopy(false);
    setPillCopied(true);
    if (!m_pillHovered) schedulePillAutoHide();
}

// One agent copy under way: the wait for renders, then the package.
struct Studio::AgentCopyTask {
    bool cancelled = false;
    std::shared_ptr<AgentPackageTask> package;

    void cancel() {
        cancelled = true;
        if (package) package->cancel();
    }
};

void Studio::cancelAgentCopy() {
    if (m_agentTask) m_agentTask->cancel();
    m_agentTask.reset();
    setAgentPackage(std::nullopt);
    setAgentIDs({});
}

Result<void> Studio::writeAgentPackage(const AgentPackage& package, bool noteAsPlainText) {
    // Without plain text the agent texts go as files, first, as a plain copy leads with its note file.
    if (noteAsPlainText) return ShareShelf::write(package.files, package.text, *m_pasteboard);
    return ShareShelf::write(package.notes + package.files, QString(), *m_pasteboard);
}

void Studio::prepareAgentCopy() {
    const QSet<QUuid> ids = m_agentIDs;
    // Both fixed for this preparation: a late package never overwrites what the user copied since.
    const long long changeCount = m_pasteboard->changeCount();
    const bool plainText = m_settings->copyNoteAsPlainText();
    if (m_agentTask) m_agentTask->cancel();
    const auto task = std::make_shared<AgentCopyTask>();
    m_agentTask = task;
    QPointer<Studio> weak(this);
    m_shelf->waitForClips(ids, [weak, task, ids, changeCount, plainText] {
        if (!weak || task->cancelled) return;
        const auto finish = [weak, task, changeCount, plainText](const Result<AgentPackage>& built) {
            if (!weak || task->cancelled) return;
            Studio& s = *weak;
            if (!built) {
                // A thought removed or edited meanwhile ends the package as cancelled: the pill offers
                // the retry, with nothing to read.
                if (!fileErrors::isCancelled(built.failure())) s.setInfo(built.failure().message);
            } else {
                s.setAgentPackage(*built);
                if (s.m_pasteboard->changeCount() == changeCount) {
                    const Result<void> written = s.writeAgentPackage(*built, plainText);
                    if (written)
                        s.setPillCopied(true);
                    else
                        s.setInfo(written.failure().message);
                }
            }
            s.setPillPreparing(false);
            s.setPillRetryCopy(!s.m_pillCopied);
            if (s.m_pillCopied && !s.m_settings->showCopiedPill())
                s.hideCompletely(true, false);
            else if (!s.m_pillHovered)
                s.schedulePillAutoHide();
        };
        std::shared_ptr<AgentPackageTask> building = weak->m_shelf->agentPackage(ids, finish);
        if (!task->cancelled) task->package = std::move(building);
    });
}

void Studio::reopenPillThought() {
    if (m_savedID.isNull()) return;
    m_pillAutoHideTask.reset();
    open(m_savedID, true, 0);
    show();
}

void Studio::copySingleCapture(int index) {
    if (m_page != Page::editor) return;
    const auto thought = m_shelf->item(m_selected);
    if (!thought || index < 0 || index >= thought->files.size()) return;
    stopVoice();
    const QString name = QFileInfo(thought->files[index]).fileName();
    if (const auto url = m_shelf->fileURL(name)) m_shelf->queueClip(*url);
    const long long changeCount = m_pasteboard->changeCount();
    const QUuid id = thought->id;
    if (!m_shelf->preparing().contains(name)) return writeSingleFile(index, id);
    showToast(QStringLiteral("Preparing video…"));
    QPointer<Studio> weak(this);
    m_shelf->waitForClips({id}, [weak, index, id, changeCount] {
        if (weak && weak->m_pasteboard->changeCount() == changeCount) weak->writeSingleFile(index, id);
    });
}

void Studio::writeSingleFile(int index, const QUuid& of) {
    const Result<void> copied = m_shelf->copyFile(index, of, *m_pasteboard);
    if (!copied) return setInfo(copied.failure().message);
    showToast(QStringLiteral("Copied capture ") + QString::number(index + 1));
}

void Studio::revealInFinder() { emit revealRequested(); }

}  // namespace glimmet
