// Soft deletion with its undo window, deletion for good, and the removal of working files.
#include "store/ThoughtShelf.h"

#include "platform/SafeName.h"
#include "store/CaptureNames.h"
#include "store/ClipTimeline.h"
#include "store/WorkingFileUse.h"

#include <utility>

namespace glimmet {

namespace {

// Removes the working files of one capture name that no kept entry uses.
void removeCaptureFiles(const HeldFolder& root, const QString& rootPath, const QString& name, WorkingFileUse& use,
                        CleanupResult& result) {
    // Skips a name that could not be derived (an empty optional) and a file that a kept thought
    // still uses.
    const auto removeUnused = [&](const std::optional<QString>& file) {
        if (file && !use.usesRootFile(*file)) result.remove(root, *file);
    };
    const auto sidecar = captureNames::sidecarName(name);
    // A sidecar still shared with a kept capture (a.png and a.mp4) keeps its narration too.
    if (sidecar && !use.usesRootFile(*sidecar)) {
        // The sidecar is read before it is removed below, because the names of the narration files
        // come from it. If it does not load, no narration file is removed here.
        if (const auto timeline = ClipTimeline::load(rootPath + u'/' + name)) {
            for (const ClipTimeline::Voice& v : timeline->voice)
                if (isSafeBareName(v.file)) removeUnused(v.file);
        }
    }
    removeUnused(name);
    removeUnused(sidecar);
    removeUnused(captureNames::unreadableSidecarName(name));
    removeUnused(captureNames::stillFrameMovieName(name));

    const QString rendered = QLatin1String(captureNames::kRenderedFolder);
    // A capture can have several renders, so they are found by listing the folder and matching
    // names. A listing that fails counts as empty.
    const auto entries = root.list(rendered, folderScan::Hidden::include);
    for (const FolderEntry& entry : entries.value_or(QList<FolderEntry>{}))
        if (captureNames::isRenderOf(entry.name, name) && !use.usesRender(entry.name))
            result.remove(root, rendered + u'/' + entry.name);
}

}  // namespace

// Takes the thoughts out of the list but leaves their files on disk. They go when
// commitPendingTrash runs, and until then undo can put the thoughts back. Ids that match nothing
// leave an earlier undo window running.
void ThoughtShelf::softDelete(const QSet<QUuid>& ids) {
    ensureOpen();
    QList<PendingTrash> collected;
    QList<Thought> kept;
    for (qsizetype i = 0; i < m_thoughts.size(); ++i) {
        // The index is the position before anything was taken out: deleting B and C from A B C D
        // records 1 and 2, which undo relies on.
        if (ids.contains(m_thoughts.at(i).id))
            collected.append({i, m_thoughts.at(i)});
        else
            kept.append(m_thoughts.at(i));
    }
    if (collected.isEmpty()) return;
    // An earlier batch is finished first, since setPendingTrash replaces it. The newly collected
    // thoughts are still in m_thoughts at this point, so files they share with that batch are
    // kept.
    commitPendingTrash();
    setPendingTrash(std::move(collected));
    setThoughts(std::move(kept));
    persist();
    m_trashTimer.start();
}

// Ends the undo window and deletes the files of its thoughts. The list needs no write here, as
// softDelete already persisted it without them.
void ThoughtShelf::commitPendingTrash() {
    ensureOpen();
    m_trashTimer.stop();
    if (m_pendingTrash.isEmpty()) return;
    QList<Thought> thoughts;
    thoughts.reserve(m_pendingTrash.size());
    for (const PendingTrash& p : std::as_const(m_pendingTrash)) thoughts.append(p.thought);
    // Emptied before the cleanup, because cleanupFiles counts pending thoughts as kept and would
    // otherwise find their files in use.
    setPendingTrash({});
    CleanupResult result;
    if (const auto root = holdRoot()) cleanupFiles(*root, thoughts, result);
}

// Goes through softDelete, so emptying the trash can also be undone while the window is open.
void ThoughtShelf::emptyTrash() {
    ensureOpen();
    QSet<QUuid> ids;
    for (const Thought& t : std::as_const(m_thoughts))
        if (t.bucket == ThoughtBucket::trash) ids.insert(t.id);
    if (!ids.isEmpty()) softDelete(ids);
}

// Deletes without an undo window. A pending batch is committed even when no id matches.
void ThoughtShelf::deleteThoughts(const QSet<QUuid>& ids) {
    ensureOpen();
    commitPendingTrash();
    QList<Thought> removed;
    QList<Thought> kept;
    for (const Thought& t : std::as_const(m_thoughts)) (ids.contains(t.id) ? removed : kept).append(t);
    if (removed.isEmpty()) return;
    setThoughts(std::move(kept));
    persist();
    CleanupResult result;
    if (const auto root = holdRoot()) cleanupFiles(*root, removed, result);
}

// Returns true only when the file was taken out and its thought remains. A missing thought, a
// position out of range and the removal of a sole file all return false.
bool ThoughtShelf::removeFile(qsizetype position, const QUuid& from) {
    ensureOpen();
    qsizetype index = -1;
    for (qsizetype i = 0; i < m_thoughts.size() && index < 0; ++i)
        if (m_thoughts.at(i).id == from) index = i;
    if (index < 0) return false;
    const Thought& thought = m_thoughts.at(index);
    if (position < 0 || position >= thought.files.size()) return false;
    if (thought.files.size() < 2) {
        deleteThoughts({from});
        return false;
    }
    QList<Thought> thoughts = m_thoughts;
    const QString name = thoughts[index].files.takeAt(position);
    // The badge cache compares revisions, so a new one makes the badges be worked out from the
    // remaining files.
    thoughts[index].revision = QUuid::createUuid();
    // The shortened list must be in place before removeWorkingFiles checks it, or the file would
    // still count as used by this thought.
    setThoughts(std::move(thoughts));
    CleanupResult result;
    if (const auto root = holdRoot()) removeWorkingFiles(*root, name, result);
    persist();
    return true;
}

void ThoughtShelf::cancelRenderJob(const QString& name) {
    if (const auto job = m_jobs.find(name); job != m_jobs.end()) {
        // Moved out and erased before the call, so a callback that changes m_jobs cannot
        // invalidate the iterator in use here.
        const std::function<void()> cancel = std::move(job.value());
        m_jobs.erase(job);
        if (cancel) cancel();
    }
    // A name left in this set would keep its thought from expiring, since expireThoughts passes
    // over thoughts with a file being prepared.
    if (m_preparing.contains(name)) {
        QSet<QString> preparing = m_preparing;
        preparing.remove(name);
        setPreparing(preparing);
    }
}

// The given thoughts must already be out of both m_thoughts and m_pendingTrash. Whatever those two
// still hold counts as kept, pending thoughts included, because undo may bring them back.
void ThoughtShelf::cleanupFiles(const HeldFolder& root, const QList<Thought>& thoughts, CleanupResult& result) {
    QList<Thought> kept = m_thoughts;
    for (const PendingTrash& p : std::as_const(m_pendingTrash)) kept.append(p.thought);
    WorkingFileUse use(m_root, kept);
    for (const Thought& t : thoughts) {
        for (const QString& file : t.files) {
            const auto name = bareFileName(file);
            // A capture that a kept thought uses is passed over whole, so its render job goes on
            // too.
            if (!name || use.usesCapture(*name)) continue;
            cancelRenderJob(*name);
            removeCaptureFiles(root, m_root, *name, use, result);
        }
        for (const QString& memo : t.voice) {
            const auto name = bareFileName(memo);
            if (name && !use.usesRootFile(*name)) result.remove(root, *name);
        }
        if (!use.usesExportFolder(t.revision)) {
            result.remove(
                root, QLatin1String(captureNames::kSharedFolder) + u'/' + captureNames::exportFolderName(t.revision));
        }
    }
}

// Does for one name what cleanupFiles does for whole thoughts, with the same condition: the caller
// has already taken the name out of its thought.
void ThoughtShelf::removeWorkingFiles(const HeldFolder& root, const QString& name, CleanupResult& result) {
    const auto bare = bareFileName(name);
    if (!bare) return;
    QList<Thought> kept = m_thoughts;
    for (const PendingTrash& p : std::as_const(m_pendingTrash)) kept.append(p.thought);
    WorkingFileUse use(m_root, kept);
    if (use.usesCapture(*bare)) return;
    cancelRenderJob(*bare);
    removeCaptureFiles(root, m_root, *bare, use, result);
}

void ThoughtShelf::setPendingTrash(QList<PendingTrash> pending) {
    if (pending.isEmpty() && m_pendingTrash.isEmpty()) return;
    m_pendingTrash = std::move(pending);
    protectFromRunningSweeps();
    emit pendingTrashChanged();
}

}  // namespace glimmet
