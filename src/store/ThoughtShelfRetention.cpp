// Retention: stale drafts to the trash, shared thoughts after the retention period, trashed ones after a day.
#include "store/ThoughtShelf.h"
#include "store/ListUnsharing.h"

#include "store/StoreTasks.h"

#include <algorithm>

namespace glimmet {

namespace {

constexpr double kTrashPeriod = 86400.0;

}  // namespace

// Copies the thoughts without their list positions, for the storage count and the sweeps, which
// must still take them into account.
QList<Thought> ThoughtShelf::pendingTrashThoughts() const {
    QList<Thought> thoughts;
    thoughts.reserve(m_pendingTrash.size());
    for (const PendingTrash& p : m_pendingTrash) thoughts.append(p.thought);
    return thoughts;
}

// Trashes stale drafts, then takes expired thoughts out of the list and returns them. Their files
// are untouched; removing them is up to the caller.
QList<Thought> ThoughtShelf::expireThoughts(CaptureRetention olderThan, Date now,
                                            const std::optional<QUuid>& preservingDraftID) {
    // Drafts left behind go to the trash, with no way back through undo. The list is copied only when
    // one does: a copy of a large list is most of this call's time on the main thread.
    const auto stale = [&](const Thought& thought) {
        // Without an id to preserve, every draft is stale.
        return thought.bucket == ThoughtBucket::draft && !(preservingDraftID && thought.id == *preservingDraftID);
    };
    if (std::any_of(m_thoughts.cbegin(), m_thoughts.cend(), stale)) {
        QList<Thought> list = m_thoughts;
        for (Thought& thought : list) {
            if (!stale(thought)) continue;
            thought.bucket = ThoughtBucket::trash;
            // Stamped with the current time, so the expiry check further down does not take the
            // draft out in this same call.
            thought.trashedAt = now;
            thought.previousBucket.reset();
        }
        setThoughts(list);
        persist();
    }

    // With now at 200000 the cutoff is 113600. A thought trashed at exactly 113600 stays and one
    // trashed at 113599 goes, as the comparison is strict.
    const Date trashCutoff = now.plus(-kTrashPeriod);
    const auto period = retentionPeriod(olderThan);
    // A retention without a period gives no cutoff, and shared thoughts then do not expire. The
    // trash has its own fixed period either way.
    const std::optional<Date> sharedCutoff = period ? std::optional(now.plus(-*period)) : std::nullopt;
    // A thought with a file still being prepared is kept whatever its age. One without a shared or
    // trashed time is judged by when it was created. Drafts and the shelf do not expire here.
    const auto isExpired = [&](const Thought& thought) {
        const bool rendering = std::any_of(thought.files.cbegin(), thought.files.cend(),
                                           [this](const QString& name) { return m_preparing.contains(name); });
        if (rendering) return false;
        if (thought.bucket == ThoughtBucket::shared && sharedCutoff)
            return thought.sharedAt.value_or(thought.created) < *sharedCutoff;
        if (thought.bucket == ThoughtBucket::trash) return thought.trashedAt.value_or(thought.created) < trashCutoff;
        return false;
    };
    // Most purges find nothing: the list is split only when something expired.
    QList<Thought> expired;
    if (std::none_of(m_thoughts.cbegin(), m_thoughts.cend(), isExpired)) return expired;
    QList<Thought> kept;
    for (const Thought& thought : std::as_const(m_thoughts)) (isExpired(thought) ? expired : kept).append(thought);
    setThoughts(std::move(kept));
    persist();
    return expired;
}

// Does all the work before returning, file removal included, and keeps the folder held from the
// check to the end.
ThoughtShelf::CleanupResult ThoughtShelf::purgeExpired(CaptureRetention olderThan, Date now, bool clearRenderCache,
                                                       const std::optional<QUuid>& preservingDraftID) {
    ensureOpen();
    const auto root = holdRoot();
    // Checked before the list is touched, so a refused purge changes no thought.
    if (m_readOnly || !root) return CleanupResult{0, true};
    const QList<Thought> expired = expireThoughts(olderThan, now, preservingDraftID);
    CleanupResult result{expired.size(), false};
    if (!expired.isEmpty()) cleanupFiles(*root, expired, result);
    // The list of expired thoughts is passed empty because cleanupFiles has just dealt with them.
    // The background variant passes them here instead.
    sweepExpiredFiles(*root, m_root, {}, m_thoughts, pendingTrashThoughts(), m_preparing, olderThan, now,
                      clearRenderCache, result, m_writers.get());
    return result;
}

// Changes the list at once on the calling thread and leaves the files to a detached task. The
// callback receives the result later, in the refused case too.
void ThoughtShelf::purgeExpiredInBackground(CaptureRetention olderThan, Date now, bool clearRenderCache,
                                            const std::optional<QUuid>& preservingDraftID,
                                            std::function<void(const CleanupResult&)> done) {
    ensureOpen();
    auto held = holdRoot();
    if (m_readOnly || !held) {
        // Told by a queued call like every other outcome, never from inside this call.
        QMetaObject::invokeMethod(
            this,
            [done = std::move(done)] {
                if (done) done(CleanupResult{0, true});
            },
            Qt::QueuedConnection);
        return;
    }
    const QList<Thought> expired = expireThoughts(olderThan, now, preservingDraftID);
    // Cancelled before the task starts, because the task works on copies and does not reach
    // m_jobs.
    for (const Thought& thought : expired)
        for (const QString& name : thought.files) cancelRenderJob(name);

    // The same object goes to the sweep and then back to endBackgroundSweep, so each sweep begun
    // here is ended in the completion below.
    const std::shared_ptr<ListedNames> listed = beginBackgroundSweep();
    runDetached(
        this,
        [folder = std::make_shared<const HeldFolder>(std::move(*held)), root = m_root, expired, live = m_thoughts,
         pending = pendingTrashThoughts(), preparing = m_preparing, olderThan, now, clearRenderCache,
         writers = m_writers, listed] {
            CleanupResult result{expired.size(), false};
            sweepExpiredFiles(*folder, root, expired, live, pending, preparing, olderThan, now, clearRenderCache,
                              result, writers.get(), listed.get());
            return result;
        },
        [this, done = std::move(done), listed](const CleanupResult& result) {
            // Ended before the callback runs, so a callback that starts another purge does not
            // find this one still registered.
            endBackgroundSweep(listed);
            if (done) done(result);
        });
    // The task's copy shares its data with m_thoughts, so the next change in place would have to
    // copy the whole list on this thread. That is why this follows the capture above.
    unshareOffThread(this, m_thoughts);
}

}  // namespace glimmet
