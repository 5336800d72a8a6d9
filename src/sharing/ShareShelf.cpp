/*
 * Turns stored thoughts into export copies for the pasteboard and for agent packages, and renders
 * in the background the clips that need it. A copy comes from the stored file, from a finished
 * render, or from a picture drawn with its marks; where a render is missing, the caller gets a
 * "rendering" failure and the render is queued. Jobs, agent runs and the set of names being
 * prepared are handled on the main thread, and work on other threads posts its result back there.
 * A render goes from queueClip through a short delay to a counted thread and ends in finishJob,
 * which releases the waiters. An agent package handles one thought at a time: copies, then
 * details, then a text file.
 */
#include "sharing/ShareShelf.h"

#include "media/DetachedThread.h"
#include "platform/FileErrors.h"
#include "platform/SafeName.h"
#include "sharing/ExportFolder.h"
#include "sharing/MarkedMedia.h"
#include "store/ActiveWriters.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <condition_variable>
#include <mutex>

namespace glimmet {

namespace {

// Upper case without braces. The first eight characters mark export names, and the whole text ends
// a render's name, where finishJob parses it back with QUuid::fromString.
QString canonical(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

// A still with a voice counts as motion too, so its copy is named .mp4 although the stored file is
// a .png.
bool isMotion(const QString& path, const ClipTimeline& timeline) {
    return QFileInfo(path).suffix() == QStringLiteral("mp4") || !timeline.voice.isEmpty();
}

// In motion any mark counts. On a still only a mark without an end does: one whose single mark
// ends at 2.0 seconds is copied as an unmarked picture.
bool isMarked(bool motion, const ClipTimeline& timeline) {
    if (motion) return !timeline.marks.isEmpty();
    for (const ClipTimeline::Mark& mark : timeline.marks)
        if (!mark.end) return true;
    return false;
}

// How the export copies of one thought are made, on the main thread or off it.
struct CopyRun {
    // Folder of the stored media; sources are looked up directly in it and renders in its
    // "Rendered" subfolder.
    QString root;
    QString folder;
    // Optional only because begin() fills it in after the run is made; the copy methods use it
    // without a check, so a run must come from begin().
    std::optional<ExportFolder> exports;
    QString id8;
    // The names whose render runs; none off the main thread, where the store is not consulted.
    const QSet<QString>* preparing = nullptr;
    // Queues a missing render; none off the main thread.
    std::function<void(const QString&)> queue;

    // Leaves `preparing` and `queue` unset. A caller on the main thread adds them afterwards, and
    // a run on another thread goes without.
    static Result<CopyRun> begin(const QString& root, const Thought& thought,
                                 const std::shared_ptr<ActiveWriters>& writers) {
        CopyRun run;
        run.root = root;
        run.id8 = canonical(thought.id).left(8);
        run.exports.emplace(root, thought.revision, writers);
        run.folder = run.exports->path();
        if (const Result<void> prepared = run.exports->prepare(); !prepared) return prepared.failure();
        return run;
    }

    // Counts `n` from 1. The tests run from cheapest to dearest: a name already being prepared is
    // refused before its timeline is loaded, and an existing copy is returned before anything is
    // rendered, drawn or copied.
    Result<QString> mediaCopy(qsizetype n, const QString& stored) const {
        // Yields nothing for a name it does not accept as a bare file name, which ends the copy
        // before a path is built from it.
        const auto bare = bareFileName(stored);
        if (!bare) return fileErrors::corruptFile();
        if (preparing && preparing->contains(stored)) return ShareShelf::renderingShare();
        const QString source = root + u'/' + *bare;
        const Result<ClipTimeline> loaded = ClipTimeline::load(source);
        if (!loaded) return loaded.failure();
        const ClipTimeline& timeline = *loaded;
        const bool motion = isMotion(source, timeline);
        const bool marked = isMarked(motion, timeline);
        // For an id that starts with 1A2B3C4D, the second file, being a marked clip, becomes
        // "Glim-1A2B3C4D-02-marked.mp4".
        const QString name = QStringLiteral("Glim-") + id8 + QString::asprintf("-%02lld", static_cast<long long>(n)) +
                             (marked ? QStringLiteral("-marked") : QString()) +
                             (motion ? QStringLiteral(".mp4") : QStringLiteral(".png"));
        const QString target = folder + u'/' + name;
        // A copy made earlier under this name is reused as it stands, so asking again costs no new
        // render or drawing.
        if (QFileInfo::exists(target)) return target;
        // The stored file does not yet show what its timeline asks for, so the copy is taken from
        // the render. While that is missing the answer is the rendering failure, and the caller
        // has to ask again later.
        if (motion && timeline.needsRender()) {
            const QString render = ShareShelf::rendered(root, *bare, timeline);
            if (!QFileInfo::exists(render)) {
                if (queue) queue(source);
                return ShareShelf::renderingShare();
            }
            if (const Result<void> copied = exports->copy(render, target); !copied) return copied.failure();
            return target;
        }
        // The ink is drawn into a new picture; the stored file stays as it is.
        if (marked) {
            const Result<QByteArray> drawn = MarkedMedia::encodePicture(source, timeline.marks);
            if (!drawn) return drawn.failure();
            if (const Result<void> written = exports->write(target, *drawn, ExportFolder::Existing::keep); !written)
                return written.failure();
            return target;
        }
        if (const Result<void> copied = exports->copy(source, target); !copied) return copied.failure();
        return target;
    }

    // The media copies, then the memo copies.
    Result<QStringList> copies(const Thought& thought) const {
        QStringList result;
        // The first failure ends the whole list. Copies made before it stay in the folder, where
        // the next attempt finds the media ones by name.
        for (qsizetype i = 0; i < thought.files.size(); ++i) {
            Result<QString> copy = mediaCopy(i + 1, thought.files[i]);
            if (!copy) return copy.failure();
            result.append(*copy);
        }
        for (qsizetype k = 0; k < thought.voice.size(); ++k) {
            const auto bare = bareFileName(thought.voice[k]);
            if (!bare) return fileErrors::corruptFile();
            // Memo numbers start at 1 too but are not padded: the first is
            // "Glim-1A2B3C4D-voice-1.wav".
            const QString target =
                folder + QStringLiteral("/Glim-") + id8 + QStringLiteral("-voice-") + QString::number(k + 1) + ".wav";
            if (const Result<void> copied = exports->copy(root + u'/' + *bare, target); !copied)
                return copied.failure();
            result.append(target);
        }
        return result;
    }
};

// Copies a.png and b.mp4 with the note "Fix this" give "Applies to a.png, b.mp4.", an empty line,
// then "Fix this" and a line end.
QString noteText(const QStringList& copies, const QString& note) {
    QStringList names;
    for (const QString& copy : copies) names.append(QFileInfo(copy).fileName());
    return QStringLiteral("Applies to ") + names.join(QStringLiteral(", ")) + QStringLiteral(".\n\n") + note + u'\n';
}

}  // namespace

// Renders and detail builders still running on their threads; the store waits for them before it goes.
struct ShareShelf::RenderCount {
    // Guards `running`. The threads share ownership of this struct, so the mutex and the condition
    // outlive the store if a thread is still letting go of them.
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
};

// One render of one clip, from the delay before it to its end. Cancelling and ending are separate:
// a cancelled job whose render already runs ends only when that thread has reported back.
struct ShareShelf::Job {
    QString name;
    QString url;
    QTimer pause;
    // Reaches into the running render, while `cancelled` below is the flag the main thread checks
    // before it acts on a timer or a result.
    CancelToken cancel = CancelToken::make();
    // Set just before the render starts. A job that ends earlier leaves it empty and `pruneOlder`
    // false, so finishJob deletes nothing for it.
    QString target;
    bool pruneOlder = false;
    bool cancelled = false;
    bool ended = false;
    // Called once, in the order they were added, when the job ends for whatever reason; they are
    // not told whether it succeeded.
    QList<std::function<void()>> waiters;

    // Safe to call twice, as the second call returns at once. `ended` is set and the list emptied
    // before the first waiter runs, because a waiter goes back into waitFrom, which must find this
    // job finished and not add to it again.
    void end() {
        if (ended) return;
        ended = true;
        const QList<std::function<void()>> waiting = std::move(waiters);
        waiters.clear();
        for (const auto& waiter : waiting) waiter();
    }
};

Failure ShareShelf::emptyShare() { return {kShareDomain, emptyCode, kEmptyShare}; }
Failure ShareShelf::renderingShare() { return {kShareDomain, renderingCode, kRenderingShare}; }
bool ShareShelf::isRendering(const Failure& failure) {
    return failure.domain == kShareDomain && failure.code == renderingCode;
}

ShareShelf::ShareShelf(QString root, QObject* parent, Opening opening)
    : ThoughtShelf(std::move(root), parent, opening), m_renders(std::make_shared<RenderCount>()) {}

// Cancels first and waits second; the other way round, closing would last as long as the longest
// render. Results still queued for the main thread find their QPointer empty and are dropped.
ShareShelf::~ShareShelf() {
    for (const auto& weak : std::as_const(m_agentTasks))
        if (const auto task = weak.lock()) task->cancel();
    for (const auto& job : std::as_const(m_renderJobs)) {
        job->cancelled = true;
        job->pause.stop();
        job->cancel.cancel();
    }
    const std::shared_ptr<RenderCount> count = m_renders;
    std::unique_lock lock(count->mutex);
    // Waits for the threads started through runCounted. The lock is released during the wait, so
    // they can take it to count themselves out.
    count->ended.wait(lock, [&] { return count->running == 0; });
}

// With a revision the name changes at each new revision: "a.png" becomes "a.png-", the UUID and
// ".mp4". Without one it is the stored name itself, which startJob must not treat as having older
// versions.
QString ShareShelf::rendered(const QString& root, const QString& name, const ClipTimeline& timeline) {
    const QString folder = root + QStringLiteral("/Rendered/");
    if (!timeline.revision) return folder + name;
    return folder + name + u'-' + canonical(*timeline.revision) + QStringLiteral(".mp4");
}

// Works through the thoughts in the store's order, not that of `ids`, and stops at the first
// failure. Within a thought the note file comes before the copies.
Result<QStringList> ShareShelf::handoff(const QSet<QUuid>& ids, bool includeNoteFile) {
    QStringList result;
    for (const Thought& thought : thoughts()) {
        if (!ids.contains(thought.id)) continue;
        Result<CopyRun> begun = CopyRun::begin(root(), thought, writers());
        if (!begun) return begun.failure();
        CopyRun& run = begun.value();
        // A snapshot kept in a local, because the run holds only a pointer to it and queueClip
        // replaces the store's set while the copies are being made.
        const QSet<QString> preparingNow = preparing();
        run.preparing = &preparingNow;
        run.queue = [this](const QString& url) { queueClip(url); };
        Result<QStringList> copies = run.copies(thought);
        if (!copies) return copies.failure();
        if (includeNoteFile && !thought.note.isEmpty()) {
            const QString noteFile = run.folder + QStringLiteral("/Glim-") + run.id8 + QStringLiteral(".txt");
            // The note file is rewritten at each handoff, unlike the media copies, which are kept
            // once they exist.
            if (const Result<void> written = run.exports->write(noteFile, noteText(*copies, thought.note).toUtf8(),
                                                                ExportFolder::Existing::replace);
                !written)
                return written.failure();
            result.append(noteFile);
        }
        result.append(*copies);
    }
    // Reached with nothing when no id matches a thought, or the matching ones have neither files
    // nor a note to write.
    if (result.isEmpty()) return emptyShare();
    return result;
}

// Takes an index from 0 and passes it on from 1, so a file gets the same name here as in a handoff
// of the whole thought. The preparing check is made here, so the run needs no set of its own.
Result<QString> ShareShelf::handoffFile(qsizetype index, const QUuid& of) {
    const std::optional<Thought> thought = item(of);
    if (!thought || index < 0 || index >= thought->files.size()) return emptyShare();
    if (preparing().contains(thought->files[index])) return renderingShare();
    Result<CopyRun> begun = CopyRun::begin(root(), *thought, writers());
    if (!begun) return begun.failure();
    CopyRun& run = begun.value();
    run.queue = [this](const QString& url) { queueClip(url); };
    return run.mediaCopy(index + 1, thought->files[index]);
}

void ShareShelf::handoffThoughtOffMain(const Thought& thought, std::function<void(const Result<QStringList>&)> done) {
    QPointer<ShareShelf> self(this);
    const QString captures = root();
    // The work carries its own copies of the root, the thought and the writers, since the store
    // may be gone before it ends. `self` is only looked at back on the main thread.
    auto work = [self, captures, thought, writers = writers(), done = std::move(done)]() mutable {
        Result<QStringList> result = [&]() -> Result<QStringList> {
            Result<CopyRun> begun = CopyRun::begin(captures, thought, writers);
            if (!begun) return begun.failure();
            return begun->copies(thought);
        }();
        QMetaObject::invokeMethod(
            qApp ? static_cast<QObject*>(qApp) : nullptr,
            [self, captures, thought, result = std::move(result), done = std::move(done)] {
                if (!self) return;
                // The run off the main thread could not queue the missing render, so it is done
                // here. Every file of the thought is offered, and queueClip sorts out those that
                // need no render.
                if (!result && isRendering(result.failure())) {
                    for (const QString& file : thought.files)
                        if (const auto bare = bareFileName(file)) self->queueClip(captures + u'/' + *bare);
                }
                done(result);
            },
            Qt::QueuedConnection);
    };
    if (!media::runDetached(std::move(work))) done(fileErrors::writeUnknown());
}

// The text travels on the first file's item, so it is left out when there are no files.
Result<void> ShareShelf::write(const QStringList& files, const QString& text, Pasteboard& pasteboard) {
    pasteboard.clear();
    QList<PasteboardItem> items;
    for (const QString& file : files) items.append(PasteboardItem{file, std::nullopt});
    if (!text.isEmpty() && !items.isEmpty()) items.first().text = text;
    if (!pasteboard.write(items)) return fileErrors::writeUnknown();
    return {};
}

// The note goes along either as a file or as text, never both: `noteAsPlainText` turns the note
// file off in handoff and joins the trimmed notes with empty lines instead. The pasteboard is not
// touched until the files are ready.
Result<void> ShareShelf::copyFiles(const QSet<QUuid>& ids, Pasteboard& pasteboard, bool noteAsPlainText) {
    const Result<QStringList> files = handoff(ids, !noteAsPlainText);
    if (!files) return files.failure();
    QStringList notes;
    for (const Thought& thought : thoughts()) {
        if (!ids.contains(thought.id)) continue;
        const QString trimmed = thought.note.trimmed();
        if (!trimmed.isEmpty()) notes.append(trimmed);
    }
    return write(*files, noteAsPlainText ? notes.join(QStringLiteral("\n\n")) : QString(), pasteboard);
}

Result<void> ShareShelf::copyFile(qsizetype index, const QUuid& of, Pasteboard& pasteboard) {
    const Result<QString> file = handoffFile(index, of);
    if (!file) return file.failure();
    return write({*file}, QString(), pasteboard);
}

// One agent package on its way: the thoughts chosen when it began, the one being handled and what is
// gathered so far. Lives on the main thread.
struct ShareShelf::AgentRun {
    std::shared_ptr<AgentPackageTask> task;
    std::function<void(const Result<AgentPackage>&)> done;
    // Chosen once, in the store's order. Thoughts added later are not taken in, and one removed
    // before its turn ends the run as cancelled.
    QList<QUuid> ids;
    qsizetype next = 0;
    AgentPackage package;
    bool finished = false;

    // The thought being handled.
    Thought thought;
    QStringList copies;
    // The trimmed note first, then the references of each file; joined with empty lines they
    // become the body of the agent text.
    QStringList sections;
    // Keyed by file index and sorted by it, so the package keeps the order of the files although
    // the builders finish in any order.
    QMap<qsizetype, AgentDetails> details;
    // Builders that have not reported yet; the thought goes on only when it reaches 0, also after
    // a failure.
    qsizetype pending = 0;
    std::optional<Failure> failure;

    // Several paths can end a run, but the callback runs at most once. It is moved out first, so
    // the run no longer holds what the callback holds while it is called.
    void finish(const Result<AgentPackage>& result) {
        if (finished) return;
        finished = true;
        const auto callback = std::move(done);
        done = nullptr;
        if (callback) callback(result);
    }
};

// Counts before starting the thread; counting inside it would let the destructor see 0 and finish
// while the thread is just beginning. A thread that does not start is taken off again.
bool ShareShelf::runCounted(std::function<void()> work) {
    const std::shared_ptr<RenderCount> count = m_renders;
    {
        std::lock_guard lock(count->mutex);
        ++count->running;
    }
    const bool started = media::runDetached([count, work = std::move(work)]() mutable {
        work();
        // What the work holds goes before the store may.
        work = nullptr;
        std::lock_guard lock(count->mutex);
        --count->running;
        count->ended.notify_all();
    });
    if (!started) {
        std::lock_guard lock(count->mutex);
        --count->running;
    }
    return started;
}

// `done` may be called before this returns, for instance when no thought matches. The store keeps
// only weak references for its destructor to cancel; the run itself keeps the task alive while
// steps are under way.
std::shared_ptr<AgentPackageTask> ShareShelf::agentPackage(const QSet<QUuid>& ids,
                                                           std::function<void(const Result<AgentPackage>&)> done) {
    auto run = std::make_shared<AgentRun>();
    run->task = std::make_shared<AgentPackageTask>();
    run->done = std::move(done);
    for (const Thought& thought : thoughts())
        if (ids.contains(thought.id)) run->ids.append(thought.id);
    m_agentTasks.removeIf([](const std::weak_ptr<AgentPackageTask>& weak) { return weak.expired(); });
    m_agentTasks.append(run->task);
    const std::shared_ptr<AgentPackageTask> task = run->task;
    if (run->ids.isEmpty()) {
        run->finish(emptyShare());
        return task;
    }
    agentStep(run);
    return task;
}

// False as well when the thought no longer exists.
bool ShareShelf::agentStillCurrent(const Thought& thought) const {
    const std::optional<Thought> now = item(thought.id);
    return now && now->revision == thought.revision;
}

// Begins the next thought or closes the run. One clip still being prepared ends the whole package
// with the rendering failure, even if earlier thoughts are complete.
void ShareShelf::agentStep(const std::shared_ptr<AgentRun>& run) {
    if (run->task->isCancelled()) return run->finish(fileErrors::cancelled());
    if (run->next >= run->ids.size()) {
        if (run->package.files.isEmpty()) return run->finish(emptyShare());
        return run->finish(run->package);
    }
    const std::optional<Thought> thought = item(run->ids.at(run->next));
    // Removed while earlier thoughts were handled.
    if (!thought) return run->finish(fileErrors::cancelled());
    for (const QString& file : thought->files)
        if (preparing().contains(file)) return run->finish(renderingShare());
    QPointer<ShareShelf> self(this);
    // Kept to compare revisions when the copies arrive, as the thought may be edited while they
    // are made.
    const Thought snapshot = *thought;
    handoffThoughtOffMain(snapshot, [self, run, snapshot](const Result<QStringList>& copies) {
        if (self) self->agentCopied(run, snapshot, copies);
    });
}

void ShareShelf::agentCopied(const std::shared_ptr<AgentRun>& run, const Thought& thought,
                             const Result<QStringList>& copies) {
    // A thought removed or edited meanwhile ends the package as cancelled, whatever its copies did.
    if (!agentStillCurrent(thought) || run->task->isCancelled()) return run->finish(fileErrors::cancelled());
    if (!copies) return run->finish(copies.failure());
    run->thought = thought;
    run->copies = *copies;
    run->package.files.append(run->copies);
    run->sections.clear();
    run->details.clear();
    run->failure.reset();
    if (const QString note = thought.note.trimmed(); !note.isEmpty()) run->sections.append(note);

    // Memo copies follow the media copies and get no details.
    const qsizetype pairs = std::min(thought.files.size(), run->copies.size());
    QList<std::pair<QString, QString>> work;
    for (qsizetype i = 0; i < pairs; ++i) {
        const auto bare = bareFileName(thought.files.at(i));
        if (!bare) return run->finish(fileErrors::corruptFile());
        work.append({root() + u'/' + *bare, run->copies.at(i)});
    }
    if (work.isEmpty()) return agentAssemble(run);

    // A new token for each thought, shared by its builders and the task, so that one failure can
    // stop the others.
    const CancelToken group = CancelToken::make();
    run->task->m_details = group;
    // Set to the full number before the loop, because a builder that cannot start reports at once
    // from inside it. Counted up step by step, the first such report would reach 0 and close the
    // thought too early.
    run->pending = work.size();
    QPointer<ShareShelf> self(this);
    for (qsizetype i = 0; i < work.size(); ++i) {
        const auto [source, exported] = work.at(i);
        const bool started = runCounted([self, run, i, source = source, exported = exported, group] {
            Result<AgentDetails> details = group.isCancelled() ? Result<AgentDetails>(fileErrors::cancelled())
                                                               : AgentDetails::make(source, exported, group);
            QMetaObject::invokeMethod(
                qApp,
                [self, run, i, details = std::move(details)] {
                    if (self) self->agentDetailed(run, i, details);
                },
                Qt::QueuedConnection);
        });
        if (!started) agentDetailed(run, i, fileErrors::writeUnknown());
    }
}

// Runs on the main thread once per builder. If the second of three fails, its failure is kept, the
// others are told to stop, and their own "cancelled" results are ignored; the third report then
// ends the run with the second's failure.
void ShareShelf::agentDetailed(const std::shared_ptr<AgentRun>& run, qsizetype index,
                               const Result<AgentDetails>& details) {
    if (details) {
        run->details.insert(index, *details);
    } else if (!run->failure) {
        // The first failure ends the thought; the other builders are stopped and still awaited.
        run->failure = details.failure();
        run->task->m_details.cancel();
    }
    if (--run->pending > 0) return;
    if (run->task->isCancelled()) return run->finish(fileErrors::cancelled());
    if (run->failure) return run->finish(*run->failure);
    // Building takes time, so the revision is checked again before anything is written for the
    // thought.
    if (!agentStillCurrent(run->thought)) return run->finish(fileErrors::cancelled());
    agentAssemble(run);
}

// A thought with neither note nor references adds its files but no text file. Otherwise the same
// body goes to the file beside the copies and into the package text, where thoughts are parted by
// an empty line.
void ShareShelf::agentAssemble(const std::shared_ptr<AgentRun>& run) {
    for (auto it = run->details.cbegin(); it != run->details.cend(); ++it) {
        run->package.files.append(it->files);
        if (!it->references.isEmpty()) run->sections.append(it->references.join(u'\n'));
    }
    if (!run->sections.isEmpty() && !run->copies.isEmpty()) {
        QStringList names;
        for (const QString& copy : std::as_const(run->copies)) names.append(QFileInfo(copy).fileName());
        const QString body = QStringLiteral("Applies to ") + names.join(QStringLiteral(", ")) +
                             QStringLiteral(".\n\n") + run->sections.join(QStringLiteral("\n\n"));
        const QString file = QFileInfo(run->copies.first()).absolutePath() + QStringLiteral("/Glim-") +
                             canonical(run->thought.id).left(8) + QStringLiteral("-agent.txt");
        const ExportFolder exports(root(), run->thought.revision, writers());
        if (const Result<void> written = exports.write(file, body.toUtf8(), ExportFolder::Existing::keep); !written)
            return run->finish(written.failure());
        run->package.notes.append(file);
        if (!run->package.text.isEmpty()) run->package.text += QStringLiteral("\n\n");
        run->package.text += body;
    }
    // Moving on happens here and nowhere else, so a run that ended with a failure above stays
    // ended.
    ++run->next;
    agentStep(run);
}

// Stops the job already registered for the clip, then decides afresh whether a render is needed. A
// timeline that cannot be loaded still gets a job, which tries again after the delay and reports
// the failure through finishJob.
void ShareShelf::queueClip(const QString& fileURL) {
    const QString name = QFileInfo(fileURL).fileName();
    if (const auto job = jobs().find(name); job != jobs().end() && job.value()) job.value()();
    const Result<ClipTimeline> timeline = ClipTimeline::load(fileURL);
    if (timeline) {
        const bool needed = isMotion(fileURL, *timeline) && timeline->needsRender() &&
                            !QFileInfo::exists(rendered(root(), name, *timeline));
        if (!needed) {
            cancelRenderJob(name);
            return;
        }
    }
    startJob(name, fileURL);
}

void ShareShelf::queueClips(const QSet<QUuid>& ids) {
    // A copy of the list, so that changes queueClip causes in the store cannot disturb the loop.
    const QList<Thought> list = thoughts();
    for (const Thought& thought : list) {
        if (!ids.contains(thought.id)) continue;
        for (const QString& file : thought.files) {
            // Calling queueClip for these would cancel the render under way and start it over.
            if (preparing().contains(file)) continue;
            if (const auto url = fileURL(file)) queueClip(*url);
        }
    }
}

// Calls `done` before returning when none of the clips has a job running.
void ShareShelf::waitForClips(const QSet<QUuid>& ids, std::function<void()> done) {
    QStringList names;
    for (const Thought& thought : thoughts())
        if (ids.contains(thought.id)) names.append(thought.files);
    waitFrom(std::move(names), std::move(done));
}

// Waits for one job at a time and carries the remaining names along. With a, b and c, where b and
// c are rendering, it passes over a, waits for b, and looks up c only then, so a c that ended
// meanwhile costs no further wait.
void ShareShelf::waitFrom(QStringList names, std::function<void()> done) {
    while (!names.isEmpty()) {
        const QString name = names.takeFirst();
        const std::shared_ptr<Job> job = m_renderJobs.value(name);
        if (!job || job->ended || !jobs().contains(name)) continue;
        QPointer<ShareShelf> self(this);
        job->waiters.append([self, names, done]() mutable {
            if (self) self->waitFrom(std::move(names), std::move(done));
        });
        return;
    }
    if (done) done();
}

void ShareShelf::removeFromPreparing(const QString& name) {
    if (!preparing().contains(name)) return;
    QSet<QString> names = preparing();
    names.remove(name);
    setPreparing(names);
}

// From here the name counts as being prepared, the delay included. As each new queueClip cancels
// the job and starts the delay again, a quick series of edits leads to one render.
void ShareShelf::startJob(const QString& name, const QString& fileURL) {
    auto job = std::make_shared<Job>();
    job->name = name;
    job->url = fileURL;
    job->pause.setSingleShot(true);
    job->pause.setInterval(kRenderDelayMilliseconds);
    job->pause.setTimerType(Qt::PreciseTimer);
    // The job owns the timer whose connection holds this pointer; a shared one would keep the job
    // alive through its own timer.
    std::weak_ptr<Job> weak = job;
    // The store's registry holds the cancel: removals and purges stop the render through it.
    jobs()[name] = [this, weak] {
        const std::shared_ptr<Job> running = weak.lock();
        if (!running || running->cancelled) return;
        running->cancelled = true;
        running->cancel.cancel();
        // A newer job may already stand under the same name and must stay.
        if (m_renderJobs.value(running->name) == running) m_renderJobs.remove(running->name);
        // During the delay no thread exists that would report back, so the waiters are released
        // here. Once the render runs, finishJob does it.
        if (running->pause.isActive()) {
            running->pause.stop();
            running->end();
        }
    };
    m_renderJobs.insert(name, job);
    QSet<QString> names = preparing();
    names.insert(name);
    setPreparing(names);

    QObject::connect(&job->pause, &QTimer::timeout, this, [this, weak] {
        const std::shared_ptr<Job> running = weak.lock();
        if (!running || running->cancelled) return;
        // Loaded again, since the clip may have changed during the delay; the revision read here
        // decides the target's name.
        const Result<ClipTimeline> timeline = ClipTimeline::load(running->url);
        if (!timeline) return finishJob(running, timeline.failure());
        const QString target = rendered(root(), running->name, *timeline);
        if (!timeline->needsRender() || QFileInfo::exists(target)) return finishJob(running, {});
        if (!QDir().mkpath(QFileInfo(target).absolutePath())) return finishJob(running, fileErrors::writeUnknown());

        QPointer<ShareShelf> self(this);
        running->target = target;
        // Without a revision the target has the plain name and there are no older renders to tell
        // apart from it.
        running->pruneOlder = timeline->revision.has_value();
        const std::shared_ptr<ActiveWriters> writers = this->writers();
        const QString url = running->url;
        const CancelToken cancel = running->cancel;
        const bool started = runCounted([self, running, writers, url, target, cancel] {
            const Result<void> result = MarkedMedia::movie(url, target, *writers, cancel);
            QMetaObject::invokeMethod(
                qApp,
                [self, running, result] {
                    if (self) self->finishJob(running, result);
                },
                Qt::QueuedConnection);
        });
        if (!started) finishJob(running, fileErrors::writeUnknown());
    });
    job->pause.start();
}

// Cleans up after a job on the main thread. A cancelled one only releases its waiters: the
// registry and the preparing set may by now belong to a newer job of the same name.
void ShareShelf::finishJob(const std::shared_ptr<Job>& job, const Result<void>& result) {
    if (!job->cancelled) {
        if (result) {
            if (job->pruneOlder) {
                const QString& target = job->target;
                const QString keep = QFileInfo(target).fileName();
                const QString prefix = job->name + u'-';
                QDir folder(QFileInfo(target).absolutePath());
                // After "a.png-NEW.mp4" is rendered, "a.png-OLD.mp4" goes if OLD is a UUID. A file
                // such as "a.png-notes.mp4" stays, since what is left after taking off the prefix
                // and the four characters of ".mp4" does not parse as one.
                for (const QString& entry : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
                    if (entry == keep || !entry.startsWith(prefix) ||
                        QFileInfo(entry).suffix() != QStringLiteral("mp4"))
                        continue;
                    const QString rest = entry.mid(prefix.size()).chopped(4);
                    if (QUuid::fromString(rest).isNull()) continue;
                    folder.remove(entry);
                }
            }
        } else if (!fileErrors::isCancelled(result.failure())) {
            setIssue(kRenderIssue);
        }
        // All three entries go before end(), so that waiters which look at the store or ask for a
        // copy find the clip no longer being prepared.
        jobs().remove(job->name);
        m_renderJobs.remove(job->name);
        removeFromPreparing(job->name);
    }
    job->end();
}

}  // namespace glimmet
