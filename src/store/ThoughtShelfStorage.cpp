// The storage summary: how much of the Captures folder each bucket, the exports and the cache use.
#include "store/ThoughtShelf.h"

#include "store/CaptureNames.h"
#include "store/FolderListing.h"
#include "store/FolderScan.h"
#include "store/StoreTasks.h"
#include "store/ThoughtFiles.h"

#include <algorithm>
#include <vector>

namespace glimmet {

void ThoughtShelf::calculateStorage(QObject* receiver, std::function<void(const StorageSummary&)> done) {
    ensureOpen();
    // Thoughts still in the undo window count in the bucket they had.
    QList<Thought> thoughts = m_thoughts;
    thoughts.append(pendingTrashThoughts());
    runDetached(
        receiver ? receiver : this,
        [root = m_root, thoughts = std::move(thoughts)] { return measureStorage(root, thoughts); }, std::move(done));
}

ThoughtShelf::StorageSummary ThoughtShelf::measureStorage(const QString& root, const QList<Thought>& thoughts) {
    StorageSummary summary;
    for (const Thought& thought : thoughts) {
        switch (thought.bucket) {
            case ThoughtBucket::draft: ++summary.draftCount; break;
            case ThoughtBucket::shelf: ++summary.shelfCount; break;
            case ThoughtBucket::shared: ++summary.sharedCount; break;
            case ThoughtBucket::trash: ++summary.trashCount; break;
        }
    }

    // One listing of the top level; every name a thought owns is looked up in it, never on the disk.
    const HeldFolder folder(root, folderScan::FinalLink::follow);
    if (const auto listing = FolderListing::of(folder)) {
        // Who owns each entry: the shelf (with the drafts) before shared before trash.
        enum Owner : quint8 { shelf, shared, trash, nobody };
        const std::vector<quint8> owners = thoughtFiles::ownerRanks(
            *listing, thoughts,
            [](const Thought& thought) -> quint8 {
                return thought.bucket == ThoughtBucket::shared  ? shared
                       : thought.bucket == ThoughtBucket::trash ? trash
                                                                : shelf;
            },
            nobody);
        const QString sharedFolder = QLatin1String(captureNames::kSharedFolder);
        const QString rendered = QLatin1String(captureNames::kRenderedFolder);
        const QString manifest = QLatin1String(captureNames::kManifest);
        for (qsizetype i = 0; i < listing->entries().size(); ++i) {
            const FolderEntry& entry = listing->entries().at(i);
            if (entry.name.startsWith(u'.') || !entry.modified || entry.kind != FolderEntry::Kind::regular ||
                entry.size <= 0)
                continue;
            if (entry.name == sharedFolder || entry.name == rendered || entry.name == manifest) continue;
            // Kept by name, as the sweep keeps it: an entry that reads like an owned one is owned with it.
            switch (owners[size_t(*listing->indexOf(entry.name))]) {
                case shelf:
                    ++summary.shelfFiles;
                    summary.shelfBytes += entry.size;
                    break;
                case shared:
                    ++summary.sharedFiles;
                    summary.sharedBytes += entry.size;
                    break;
                case trash:
                    ++summary.trashFiles;
                    summary.trashBytes += entry.size;
                    break;
                default:
                    ++summary.cacheCount;
                    summary.cacheBytes += entry.size;
                    break;
            }
        }
    }

    const FileTally exports = folderScan::tallyTree(root + u'/' + QLatin1String(captureNames::kSharedFolder));
    summary.sharedFiles += exports.files;
    summary.sharedBytes += exports.bytes;
    const FileTally cache = folderScan::tallyTree(root + u'/' + QLatin1String(captureNames::kRenderedFolder));
    summary.cacheCount += cache.files;
    summary.cacheBytes += cache.bytes;
    return summary;
}

}  // namespace glimmet
