// Soft deletion with its undo window, deletion for good, and the removal of working files.
#include "store/ThoughtShelf.h"

#include "platform/SafeName.h"
#include "store/CaptureNames.h"
#include "store/ClipTimeline.h"
#include "store/WorkingFileUse.h"

#include <QDir>

#include <utility>

namespace glimmet {

namespace {

// Removes the working files of one capture name that no kept entry uses.
void removeCaptureFiles(const QString& root, const QString& name, WorkingFileUse& use, CleanupResult& result) {
    const auto removeUnused = [&](const QString& file) {
        if (!use.usesRootFile(file)) result.remove(root + u'/' + file);
    };
    const QString media = root + u'/' + name;
    const QString sidecar = captureNames::sidecarName(name);
    // A sidecar still shared with a kept capture (a.png and a.mp4) keeps its narration too.
    if (!use.usesRootFile(sidecar)) {
        if (const auto timeline = ClipTimeline::load(media)) {
            for (const ClipTimeline::Voice& v : timeline->voice)
                if (const auto take = bareFileName(v.file)) removeUnused(*take);
        }
    }
    removeUnused(name);
    removeUnused(sidecar);
    removeUnused(captureNames::stillFrameMovieName(name));

    const QString rendered = root + u'/' + QLatin1String(captureNames::kRenderedFolder);
    const QStringList entries =
        QDir(rendered).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        if (captureNames::isRenderOf(entry, name) && !use.usesRender(entry)) result.remove(rendered + u'/' + entry);
}

}  // namespace

void ThoughtShelf::softDelete(const QSet<QUuid>& ids) {
    QList<PendingTrash> collected;
    QList<Thought> kept;
    for (qsizetype i = 0; i < m_thoughts.size(); ++i) {
        if (ids.contains(m_thoughts.at(i).id))
            collected.append({i, m_thoughts.at(i)});
        else
            kept.append(m_thoughts.at(i));
    }
    if (collected.isEmpty()) return;
    commitPendingTrash();
    setPendingTrash(std::move(collected));
    setThoughts(std::move(kept));
    persist();
    m_trashTimer.start();
}

void ThoughtShelf::commitPendingTrash() {
    m_trashTimer.stop();
    if (m_pendingTrash.isEmpty()) return;
    QList<Thought> thoughts;
    thoughts.reserve(m_pendingTrash.size());
    for (const PendingTrash& p : std::as_const(m_pendingTrash)) thoughts.append(p.thought);
    setPendingTrash({});
    CleanupResult result;
    cleanupFiles(thoughts, result);
}

void ThoughtShelf::emptyTrash() {
    QSet<QUuid> ids;
    for (const Thought& t : std::as_const(m_thoughts))
        if (t.bucket == ThoughtBucket::trash) ids.insert(t.id);
    if (!ids.isEmpty()) softDelete(ids);
}

void ThoughtShelf::deleteThoughts(const QSet<QUuid>& ids) {
    commitPendingTrash();
    QList<Thought> removed;
    QList<Thought> kept;
    for (const Thought& t : std::as_const(m_thoughts)) (ids.contains(t.id) ? removed : kept).append(t);
    if (removed.isEmpty()) return;
    setThoughts(std::move(kept));
    persist();
    CleanupResult result;
    cleanupFiles(removed, result);
}

bool ThoughtShelf::removeFile(qsizetype position, const QUuid& from) {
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
    thoughts[index].revision = QUuid::createUuid();
    setThoughts(std::move(thoughts));
    CleanupResult result;
    removeWorkingFiles(name, result);
    persist();
    return true;
}

void ThoughtShelf::cancelRenderJob(const QString& name) {
    if (const auto job = m_jobs.find(name); job != m_jobs.end()) {
        const std::function<void()> cancel = std::move(job.value());
        m_jobs.erase(job);
        if (cancel) cancel();
    }
    if (m_preparing.contains(name)) {
        QSet<QString> preparing = m_preparing;
        preparing.remove(name);
        setPreparing(preparing);
    }
}

void ThoughtShelf::cleanupFiles(const QList<Thought>& thoughts, CleanupResult& result) {
    QList<Thought> kept = m_thoughts;
    for (const PendingTrash& p : std::as_const(m_pendingTrash)) kept.append(p.thought);
    WorkingFileUse use(m_root, kept);
    for (const Thought& t : thoughts) {
        for (const QString& file : t.files) {
            const auto name = bareFileName(file);
            if (!name || use.usesCapture(*name)) continue;
            cancelRenderJob(*name);
            removeCaptureFiles(m_root, *name, use, result);
        }
        for (const QString& memo : t.voice) {
            const auto name = bareFileName(memo);
            if (name && !use.usesRootFile(*name)) result.remove(m_root + u'/' + *name);
        }
        if (!use.usesExportFolder(t.revision)) {
            result.remove(m_root + u'/' + QLatin1String(captureNames::kSharedFolder) + u'/' +
                          captureNames::exportFolderName(t.revision));
        }
    }
}

void ThoughtShelf::removeWorkingFiles(const QString& name, CleanupResult& result) {
    const auto bare = bareFileName(name);
    if (!bare) return;
    QList<Thought> kept = m_thoughts;
    for (const PendingTrash& p : std::as_const(m_pendingTrash)) kept.append(p.thought);
    WorkingFileUse use(m_root, kept);
    if (use.usesCapture(*bare)) return;
    cancelRenderJob(*bare);
    removeCaptureFiles(m_root, *bare, use, result);
}

void ThoughtShelf::setPendingTrash(QList<PendingTrash> pending) {
    if (pending.isEmpty() && m_pendingTrash.isEmpty()) return;
    m_pendingTrash = std::move(pending);
    emit pendingTrashChanged();
}

}  // namespace glimmet
