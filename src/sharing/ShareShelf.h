#pragma once

#include "platform/CancelToken.h"
#include "platform/Pasteboard.h"
#include "platform/Result.h"
#include "sharing/AgentDetails.h"
#include "sharing/AgentPackage.h"
#include "store/ClipTimeline.h"
#include "store/ThoughtShelf.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>

namespace glimmet {

// The capture store with everything that hands captures to other apps: the export copies under
// "Shared/<revision>", the background render queue of marked movies in "Rendered", and the writes to
// the pasteboard. Main thread only; renders run on their own threads.
class ShareShelf : public ThoughtShelf {
    Q_OBJECT
public:
    static inline const QString kEmptyShare = QStringLiteral("Select a thought first.");
    static inline const QString kRenderingShare = QStringLiteral("Preparing your recording. Try again in a moment.");
    static inline const QString kRenderIssue =
        QStringLiteral("Couldn’t prepare this recording for sharing. Open it and retry export.");
    static inline const QString kShareDomain = QStringLiteral("Glimmet.Share");
    enum ShareCode { emptyCode = 1, renderingCode = 2 };
    static Failure emptyShare();
    static Failure renderingShare();
    static bool isRendering(const Failure& failure);

    static constexpr int kRenderDelayMilliseconds = 350;

    explicit ShareShelf(QString root, QObject* parent = nullptr, Opening opening = Opening::background);
    ~ShareShelf() override;

    // The export copies of the thoughts, in store order: per thought its note file (when asked for and
    // the note is not empty), its media copies, then its memo copies.
    Result<QStringList> handoff(const QSet<QUuid>& ids, bool includeNoteFile);
    // The export copy of one media file of one thought.
    Result<QString> handoffFile(qsizetype index, const QUuid& of);
    // The export copies of one thought without the note file, made off the main thread; `done` runs
    // on the main thread while the store lives. A missing render queues every file of the thought.
    void handoffThoughtOffMain(const Thought& thought, std::function<void(const Result<QStringList>&)> done);

    // The one writer of the pasteboard: always clears it first; with a text, one item per file and the
    // text on the first; without, the files alone. A refused write leaves it cleared.
    static Result<void> write(const QStringList& files, const QString& text, Pasteboard& pasteboard);
    // The copies of the thoughts, with the notes as note files or as one plain text.
    Result<void> copyFiles(const QSet<QUuid>& ids, Pasteboard& pasteboard, bool noteAsPlainText);
    // The copy of one capture of one thought, alone.
    Result<void> copyFile(qsizetype index, const QUuid& of, Pasteboard& pasteboard);

    // (Re)starts, or drops, the marked render of the media file at `fileURL` inside the root.
    void queueClip(const QString& fileURL);
    // Queues every file of the thoughts that is not already preparing.
    void queueClips(const QSet<QUuid>& ids);
    // `done` runs on the main thread once every render job of those thoughts' files, as found when
    // the wait reaches each file, has ended.
    void waitForClips(const QSet<QUuid>& ids, std::function<void()> done);

    // The package for a coding agent: per thought in store order its export copies (made off the main
    // thread), the detail sheets of its media copies (built side by side off the main thread) and its
    // agent text file, written only when absent. `done` runs on the main thread while the store lives;
    // a thought whose file still renders ends it as rendering, one removed or edited meanwhile ends it
    // as cancelled. Files made for earlier thoughts stay.
    std::shared_ptr<AgentPackageTask> agentPackage(const QSet<QUuid>& ids,
                                                   std::function<void(const Result<AgentPackage>&)> done);

    // Where the render of the file named `name` for that timeline lies in the render cache.
    static QString rendered(const QString& root, const QString& name, const ClipTimeline& timeline);

private:
    struct Job;
    struct RenderCount;
    struct AgentRun;
    // Runs `work` on a thread of its own that the store waits for before it goes; false when no
    // thread could be made.
    bool runCounted(std::function<void()> work);
    void agentStep(const std::shared_ptr<AgentRun>& run);
    void agentCopied(const std::shared_ptr<AgentRun>& run, const Thought& thought, const Result<QStringList>& copies);
    void agentDetailed(const std::shared_ptr<AgentRun>& run, qsizetype index, const Result<AgentDetails>& details);
    void agentAssemble(const std::shared_ptr<AgentRun>& run);
    bool agentStillCurrent(const Thought& thought) const;
    void startJob(const QString& name, const QString& fileURL);
    void finishJob(const std::shared_ptr<Job>& job, const Result<void>& result);
    void waitFrom(QStringList names, std::function<void()> done);
    void removeFromPreparing(const QString& name);

    QHash<QString, std::shared_ptr<Job>> m_renderJobs;
    std::shared_ptr<RenderCount> m_renders;
    QList<std::weak_ptr<AgentPackageTask>> m_agentTasks;
};

}  // namespace glimmet
