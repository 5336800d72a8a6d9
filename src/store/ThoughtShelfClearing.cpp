// Clearing storage at the user's request: shared, trashed and stale captures, or everything.
#include "store/ThoughtShelf.h"

#include "store/CaptureNames.h"
#include "store/FolderScan.h"
#include "store/ThoughtFiles.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace glimmet {

ThoughtShelf::FolderIdentity ThoughtShelf::folderIdentity(const QString& path) {
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    return FolderIdentity{quint64(st.st_dev), quint64(st.st_ino), true};
}

// Deleting is only ever done in the folder the store opened: still a folder of this user, and the
// same one, not something put in its place since.
bool ThoughtShelf::ownsRootFolder() const {
    struct stat st = {};
    if (::stat(QFile::encodeName(m_root).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    if (st.st_uid != ::geteuid()) return false;
    return m_rootIdentity.known && m_rootIdentity.device == quint64(st.st_dev) &&
           m_rootIdentity.inode == quint64(st.st_ino);
}

void ThoughtShelf::removeRootEntry(const QString& relative, CleanupResult& result) const {
    // A capture still being written belongs to no thought yet; its writer holds its name.
    if (m_writers->isHeld(relative)) return;
    if (m_writers->holdsAnythingAt(relative)) {
        // A folder with a file being written inside (a render in progress) loses everything else.
        const auto entries = folderScan::list(m_root + u'/' + relative, folderScan::Hidden::include);
        for (const FolderEntry& entry : entries.value_or(QList<FolderEntry>{}))
            removeRootEntry(relative + u'/' + entry.name, result);
        return;
    }
    result.remove(m_root + u'/' + relative);
}

ThoughtShelf::CleanupResult ThoughtShelf::clearSharedAndCache(const std::optional<QUuid>& preservingDraftID) {
    if (m_readOnly || !ownsRootFolder()) return CleanupResult{0, true};
    commitPendingTrash();
    CleanupResult result;

    QList<Thought> removed;
    QList<Thought> kept;
    for (const Thought& thought : std::as_const(m_thoughts)) {
        const bool goes =
            thought.bucket == ThoughtBucket::shared || thought.bucket == ThoughtBucket::trash ||
            (thought.bucket == ThoughtBucket::draft && !(preservingDraftID && thought.id == *preservingDraftID));
        (goes ? removed : kept).append(thought);
    }
    if (!removed.isEmpty()) {
        setThoughts(std::move(kept));
        result.removedThoughts = removed.size();
        persist();
        cleanupFiles(removed, result);
    }
    // The manifest writer's temporary file lies in the root, which is emptied next.
    waitForWrites();

    for (const char* folder : {captureNames::kSharedFolder, captureNames::kRenderedFolder}) {
        const QString relative = QLatin1String(folder);
        // A link in the place of the folder is not listed through.
        const auto entries = folderScan::list(m_root + u'/' + relative, folderScan::Hidden::include);
        for (const FolderEntry& entry : entries.value_or(QList<FolderEntry>{}))
            removeRootEntry(relative + u'/' + entry.name, result);
    }

    QSet<QString> keep{QLatin1String(captureNames::kManifest)};
    QStringList unreadTakePrefixes;
    for (const Thought& thought : std::as_const(m_thoughts))
        thoughtFiles::registerThoughtFiles(m_root, thought, keep, &unreadTakePrefixes);
    const auto top = folderScan::list(m_root, folderScan::Hidden::skip, folderScan::FinalLink::follow);
    if (!top) return result;
    for (const FolderEntry& entry : *top) {
        if (entry.name == QLatin1String(captureNames::kSharedFolder) ||
            entry.name == QLatin1String(captureNames::kRenderedFolder) || keep.contains(entry.name))
            continue;
        if (thoughtFiles::startsWithAny(entry.name, unreadTakePrefixes)) continue;
        removeRootEntry(entry.name, result);
    }
    return result;
}

ThoughtShelf::CleanupResult ThoughtShelf::clearAllCaptures() {
    if (m_readOnly || !ownsRootFolder()) return CleanupResult{0, true};
    commitPendingTrash();
    const QList<Thought> former = m_thoughts;
    CleanupResult result{former.size(), false};
    setThoughts({});
    persist();
    waitForWrites();
    cleanupFiles(former, result);

    const auto top = folderScan::list(m_root, folderScan::Hidden::skip, folderScan::FinalLink::follow);
    if (!top) return result;
    for (const FolderEntry& entry : *top)
        if (entry.name != QLatin1String(captureNames::kManifest)) removeRootEntry(entry.name, result);
    return result;
}

}  // namespace glimmet
