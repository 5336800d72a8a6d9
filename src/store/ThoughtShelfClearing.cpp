// Clearing storage at the user's request: shared, trashed and stale captures, or everything.
#include "store/ThoughtShelf.h"

#include "store/CaptureNames.h"
#include "store/FolderListing.h"
#include "store/FolderScan.h"
#include "store/ThoughtFiles.h"

namespace glimmet {

// Deleting is only ever done in the folder the store opened: still a folder of this user, and the
// same one, not something put in its place since; held from this check through the last removal.
std::optional<HeldFolder> ThoughtShelf::holdRoot() const {
    HeldFolder root(m_resolvedRoot);
    if (!root.isOwnFolder(m_rootIdentity)) return std::nullopt;
    return root;
}

void ThoughtShelf::removeRootEntry(const HeldFolder& root, const QString& relative, CleanupResult& result) const {
    // A capture still being written belongs to no thought yet; its writer holds its name.
    if (m_writers->isHeld(relative)) return;
    if (m_writers->holdsAnythingAt(relative)) {
        // A folder with a file being written inside (a render in progress) loses everything else.
        const auto entries = root.list(relative, folderScan::Hidden::include);
        for (const FolderEntry& entry : entries.value_or(QList<FolderEntry>{}))
            removeRootEntry(root, relative + u'/' + entry.name, result);
        return;
    }
    result.remove(root, relative);
}

ThoughtShelf::CleanupResult ThoughtShelf::clearSharedAndCache(const std::optional<QUuid>& preservingDraftID) {
    ensureOpen();
    const auto root = holdRoot();
    if (m_readOnly || !root) return CleanupResult{0, true};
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
        cleanupFiles(*root, removed, result);
    }
    // The manifest writer's temporary file lies in the root, which is emptied next.
    waitForWrites();

    for (const char* folder : {captureNames::kSharedFolder, captureNames::kRenderedFolder}) {
        const QString relative = QLatin1String(folder);
        // A link in the place of the folder is not listed through.
        const auto entries = root->list(relative, folderScan::Hidden::include);
        for (const FolderEntry& entry : entries.value_or(QList<FolderEntry>{}))
            removeRootEntry(*root, relative + u'/' + entry.name, result);
    }

    const auto top = FolderListing::of(*root);
    if (!top) return result;
    QSet<QString> keep{QLatin1String(captureNames::kManifest)};
    QStringList unreadTakePrefixes;
    for (const Thought& thought : std::as_const(m_thoughts))
        thoughtFiles::registerThoughtFiles(*top, thought, keep, &unreadTakePrefixes);
    for (const FolderEntry& entry : top->entries()) {
        if (entry.name.startsWith(u'.')) continue;
        if (entry.name == QLatin1String(captureNames::kSharedFolder) ||
            entry.name == QLatin1String(captureNames::kRenderedFolder) || keep.contains(entry.name))
            continue;
        if (thoughtFiles::startsWithAny(entry.name, unreadTakePrefixes)) continue;
        removeRootEntry(*root, entry.name, result);
    }
    return result;
}

ThoughtShelf::CleanupResult ThoughtShelf::clearAllCaptures() {
    ensureOpen();
    const auto root = holdRoot();
    if (m_readOnly || !root) return CleanupResult{0, true};
    commitPendingTrash();
    const QList<Thought> former = m_thoughts;
    CleanupResult result{former.size(), false};
    setThoughts({});
    persist();
    waitForWrites();
    cleanupFiles(*root, former, result);

    const auto top = root->list(QString(), folderScan::Hidden::skip);
    if (!top) return result;
    for (const FolderEntry& entry : *top)
        if (entry.name != QLatin1String(captureNames::kManifest)) removeRootEntry(*root, entry.name, result);
    return result;
}

}  // namespace glimmet
