#pragma once

#include "platform/Date.h"
#include "store/ActiveWriters.h"
#include "store/CaptureBadges.h"
#include "store/CleanupResult.h"
#include "store/CaptureRetention.h"
#include "store/HeldFolder.h"
#include "store/ListedNames.h"
#include "store/StorageSummary.h"
#include "store/Thought.h"

#include "store/ManifestOpening.h"
#include "store/ManifestWriter.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace glimmet {

// The capture store: owns the list of thoughts, the Captures folder they live in and its manifest
// "Shelf.json". Confined to the main thread. Never throws to its callers: trouble opening the folder
// or the manifest leaves a read-only store with an `issue`.
//
// The manifest is read and indexed off the main thread; `opened` tells when the list is in. Until
// then nothing sees an empty store in place of the real one: every read of the list and every
// operation first waits for the open to finish (so the controller holds its launch work until
// `opened` and never waits). The observed values the views read as they come up (`issue`,
// `canUndo`, the bucket counts) answer at once and tell of their change when the list is in.
class ThoughtShelf : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<glimmet::Thought> thoughts READ thoughts NOTIFY thoughtsChanged)
    Q_PROPERTY(int shelfCount READ shelfCount NOTIFY shelfCountChanged)
    Q_PROPERTY(int sharedCount READ sharedCount NOTIFY sharedCountChanged)
    Q_PROPERTY(int trashCount READ trashCount NOTIFY trashCountChanged)
    Q_PROPERTY(QString issue READ issue WRITE setIssue NOTIFY issueChanged)
    Q_PROPERTY(QSet<QString> preparing READ preparing WRITE setPreparing NOTIFY preparingChanged)
    Q_PROPERTY(bool readOnly READ readOnly NOTIFY readOnlyChanged)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY canUndoChanged)

public:
    using CleanupResult = ::glimmet::CleanupResult;
    using CaptureBadges = ::glimmet::CaptureBadges;

    static inline const QString kOpenIssue =
        QStringLiteral("Couldn’t open the shelf. Your files are still in Captures.");
    static inline const QString kSaveIssue = QStringLiteral("Couldn’t save changes. Check disk space and try again.");
    static constexpr int kDebounceMilliseconds = 250;
    static constexpr int kUndoWindowMilliseconds = 5000;
    // Far beyond any real shelf (about 300 bytes a thought); a larger manifest is not read at all.
    static constexpr qint64 kLargestManifest = 256LL * 1024 * 1024;

    // background: the manifest is read on a thread of its own from the start; whenFirstUsed: by the
    // first read or operation that needs it, on the thread that asks.
    enum class Opening { background, whenFirstUsed };

    explicit ThoughtShelf(QString root, QObject* parent = nullptr, Opening opening = Opening::background);
    ~ThoughtShelf() override;

    // True once the list from the manifest is in (or there was none to read).
    bool isOpen() const { return !m_opening; }
    // Finishes the open on this thread now, waiting for a read under way; `opened` is told at once.
    void waitForOpen();

    const QString& root() const { return m_root; }
    // root + "/" + the bare form of a name from outside; none for a name that must not become a path.
    std::optional<QString> fileURL(const QString& name) const;

    const QList<Thought>& thoughts() const {
        ensureOpen();
        return m_thoughts;
    }
    // The counts, like `issue` and `canUndo`, answer from what is in at once and tell of their change.
    int shelfCount() const { return m_shelfCount; }
    int sharedCount() const { return m_sharedCount; }
    int trashCount() const { return m_trashCount; }
    bool hasGalleryItems() const { return m_shelfCount + m_sharedCount + m_trashCount > 0; }

    // An empty string means no issue.
    const QString& issue() const { return m_issue; }
    void setIssue(const QString& issue);
    const QSet<QString>& preparing() const { return m_preparing; }
    void setPreparing(const QSet<QString>& names);
    bool readOnly() const {
        ensureOpen();
        return m_readOnly;
    }

    // A copy of the thought with that id, or none.
    std::optional<Thought> item(const std::optional<QUuid>& id) const;

    // Starts a waiting debounced manifest write now; otherwise does nothing.
    void flushPendingPersist();
    // Blocks until every manifest write started so far is on disk (writes run off the main thread);
    // the quit path uses it, and destruction waits the same way.
    void waitForWrites();

    // Files a capture lying in the root into the target thought when it is a draft or on the shelf,
    // otherwise into a new thought at the top of the list; returns the id of the receiving thought.
    QUuid add(const QString& fileURL, const std::optional<QUuid>& to, ThoughtBucket bucket);
    // Moves the thoughts to the bucket; this move becomes the one that `undo()` takes back.
    void move(const QSet<QUuid>& ids, ThoughtBucket to, Date now);
    // Takes back a soft deletion still in its undo window, otherwise the last move.
    void undo();
    bool canUndo() const;
    // Note typing: the manifest is written 250 ms after the last keystroke.
    void editNote(const QUuid& id, const QString& note);
    // Changes the thought in place and renews its revision, also for a change that alters nothing.
    void edit(const QUuid& id, const std::function<void(Thought&)>& change);

    // Takes the thoughts off the list now and deletes their files when the undo window ends.
    void softDelete(const QSet<QUuid>& ids);
    // Makes a soft deletion still in its undo window final.
    void commitPendingTrash();
    void emptyTrash();
    // Deletes the thoughts and their files at once, without undo.
    void deleteThoughts(const QSet<QUuid>& ids);
    // Removes one capture from a thought with its working files; the thought's only capture takes the
    // whole thought with it. True only when the file went and the thought is still there.
    bool removeFile(qsizetype position, const QUuid& from);

    // atOnce reads every sidecar it needs before it answers; inBackground reads one larger than
    // kBadgesReadAtOnce on a pool thread, answers meanwhile as if it had no marks or voice (or with
    // what it held before its last save) and tells badgesRead() once it is in: for the views, which
    // ask on every paint.
    enum class BadgeRead { atOnce, inBackground };
    static constexpr qint64 kBadgesReadAtOnce = 32 * 1024;

    // Badges of one capture file and of a whole thought, cached until the file's own sidecar is saved.
    CaptureBadges badges(const QString& fileName, BadgeRead read = BadgeRead::atOnce) const;
    CaptureBadges badges(const Thought& thought, BadgeRead read = BadgeRead::atOnce) const;

    // Names still being written into the folder; writers hold theirs so no sweep deletes them.
    const std::shared_ptr<ActiveWriters>& writers() const { return m_writers; }

    // The clock behind every date the store stamps; tests replace it.
    void setClock(std::function<Date()> clock) { m_clock = std::move(clock); }
    Date now() const { return m_clock(); }

    using StorageSummary = ::glimmet::StorageSummary;
    // Measures the Captures folder off the main thread; `done` runs on the receiver's thread (the
    // store's when none is given), and only while the receiver lives.
    void calculateStorage(QObject* receiver, std::function<void(const StorageSummary&)> done);

    // Moves stale drafts to the trash, removes expired shared and trashed thoughts with their files and
    // sweeps the folder, all before returning.
    CleanupResult purgeExpired(CaptureRetention olderThan, Date now, bool clearRenderCache,
                               const std::optional<QUuid>& preservingDraftID);
    // The same list work at once, the file work in a detached task; `done` gets the task's result on
    // the main thread while the store lives.
    void purgeExpiredInBackground(CaptureRetention olderThan, Date now, bool clearRenderCache,
                                  const std::optional<QUuid>& preservingDraftID,
                                  std::function<void(const CleanupResult&)> done);
    // Deletes what no live or pending thought accounts for, all of it inside the held folder at
    // `root`; touches only the file system and `result.failed`, so it runs on any thread. Names the
    // writers hold are never deleted, nor those `listed` owns (what the store took in after the snapshots).
    static void sweepExpiredFiles(const HeldFolder& folder, const QString& root, const QList<Thought>& expired,
                                  const QList<Thought>& liveThoughts, const QList<Thought>& pending,
                                  const QSet<QString>& preparing, CaptureRetention retention, Date now,
                                  bool clearRenderCache, CleanupResult& result, const ActiveWriters* writers,
                                  const ListedNames* listed = nullptr);
    // The same in the folder at `root`, held from here to the end of the sweep.
    static void sweepExpiredFiles(const QString& root, const QList<Thought>& expired,
                                  const QList<Thought>& liveThoughts, const QList<Thought>& pending,
                                  const QSet<QString>& preparing, CaptureRetention retention, Date now,
                                  bool clearRenderCache, CleanupResult& result, const ActiveWriters* writers,
                                  const ListedNames* listed = nullptr);

    // Removes shared, trashed and stale draft thoughts, empties "Shared" and "Rendered" and deletes
    // every other root item no remaining thought owns.
    CleanupResult clearSharedAndCache(const std::optional<QUuid>& preservingDraftID);
    // Removes every thought and every item of the folder but the manifest.
    CleanupResult clearAllCaptures();

signals:
    // The list from the manifest is in; told once, after the changes it brought, when the store did
    // not open at once (it does when there is no manifest yet).
    void opened();
    void thoughtsChanged();
    void shelfCountChanged();
    void sharedCountChanged();
    void trashCountChanged();
    void issueChanged();
    void preparingChanged();
    void readOnlyChanged();
    void pendingTrashChanged();
    void canUndoChanged();
    // Badges read on a pool thread are in: a view asking again gets them.
    void badgesRead();

protected:
    // Every assignment and in-place change of the list goes through here, so the indexes stay true.
    void setThoughts(QList<Thought> thoughts);
    void persist();
    void scheduleDebouncedPersist();

    // The render queue's running jobs by capture file name; the value cancels the job.
    QHash<QString, std::function<void()>>& jobs() { return m_jobs; }
    // Cancels and drops the render job of the name and takes the name out of `preparing`.
    void cancelRenderJob(const QString& name);
    // Deletes every working file of the thoughts (already off the list) that no thought still on the
    // list or waiting in the undo window uses.
    void cleanupFiles(const HeldFolder& root, const QList<Thought>& thoughts, CleanupResult& result);
    // The same for one capture file name that no entry uses any more.
    void removeWorkingFiles(const HeldFolder& root, const QString& name, CleanupResult& result);
    // The Captures folder held open for removals, while it is still the folder the store opened and
    // this user's; none otherwise, and nothing is deleted.
    std::optional<HeldFolder> holdRoot() const;

    static StorageSummary measureStorage(const QString& root, const QList<Thought>& thoughts);

private:
    struct PendingTrash {
        qsizetype index = 0;
        Thought thought;
    };
    struct FileBadges {
        std::uint64_t generation = 0;
        CaptureBadges badges;
    };
    struct ThoughtBadges {
        QUuid revision;
        std::uint64_t generation = 0;
        CaptureBadges badges;
    };

    void open(Opening opening);
    // The badges of one file; `known` is false while they are being read on a pool thread.
    CaptureBadges fileBadges(const QString& fileName, BadgeRead read, bool& known) const;
    // Waits for the open when it has not finished; the notifications it brings follow by a queued call,
    // so no observer runs inside the read that needed the list.
    void ensureOpen() const {
        if (m_opening) const_cast<ThoughtShelf*>(this)->finishOpening(false);
    }
    void finishOpening(bool notifyNow);
    void failOpening(bool notifyNow);
    void rebuildIndexes();
    void changeInPlace(qsizetype at, const std::function<void(Thought&)>& change);
    void insertAtTop(Thought thought);
    // Where the thought with that id stands in the list.
    std::optional<qsizetype> positionOf(const std::optional<QUuid>& id) const;
    void setCount(int& field, int value, void (ThoughtShelf::*changed)());
    void setPendingTrash(QList<PendingTrash> pending);

    void removeRootEntry(const HeldFolder& root, const QString& relative, CleanupResult& result) const;
    QList<Thought> pendingTrashThoughts() const;
    QList<Thought> expireThoughts(CaptureRetention olderThan, Date now, const std::optional<QUuid>& preservingDraftID);
    std::shared_ptr<ListedNames> beginBackgroundSweep();
    void endBackgroundSweep(const std::shared_ptr<ListedNames>& listed);
    void protectFromRunningSweeps();

    QString m_root;
    QList<Thought> m_thoughts;
    // Whether a thought of the list can be moved back; worked out again only after the list changed.
    mutable std::optional<bool> m_anyMoved;
    int m_shelfCount = 0;
    int m_sharedCount = 0;
    int m_trashCount = 0;
    // Positions counted from the end of the list, so a thought put on top moves none of the others.
    QHash<QUuid, qsizetype> m_indexByID;
    QTimer m_persistTimer;
    bool m_hasPendingPersist = false;
    QString m_issue;
    QSet<QString> m_preparing;
    bool m_readOnly = false;
    std::function<Date()> m_clock = &Date::now;
    std::shared_ptr<ActiveWriters> m_writers = ActiveWriters::create();
    QList<PendingTrash> m_pendingTrash;
    QTimer m_trashTimer;
    mutable QHash<QString, FileBadges> m_fileBadgeCache;
    mutable QHash<QUuid, ThoughtBadges> m_badgeCache;
    // Badge reads on a pool thread, by file name, with the generation each started under.
    mutable QHash<QString, std::uint64_t> m_badgeReads;
    QHash<QString, std::function<void()>> m_jobs;
    // The root with every link in its path resolved when the store opened (a Captures folder kept on
    // another disk through a link), and who that folder was; removals go only there.
    QString m_resolvedRoot;
    std::optional<HeldFolder::Identity> m_rootIdentity;
    // One for each background sweep still running.
    std::vector<std::shared_ptr<ListedNames>> m_runningSweeps;
    // The manifest still being read; none once the open has finished.
    std::unique_ptr<ManifestOpening> m_opening;
    // Last, so it is destroyed first: its thread ends while the store it reports to is whole.
    std::unique_ptr<ManifestWriter> m_manifest;
};

}  // namespace glimmet
