// The storage summary: how much of the Captures folder each bucket, the exports and the cache use.
#include "store/ThoughtShelf.h"

#include "store/CaptureNames.h"
#include "store/FolderScan.h"
#include "store/StoreTasks.h"
#include "store/ThoughtFiles.h"

namespace glimmet {

void ThoughtShelf::calculateStorage(QObject* receiver, std::function<void(const StorageSummary&)> done) {
    // Thoughts still in the undo window count in the bucket they had.
    QList<Thought> thoughts = m_thoughts;
    thoughts.append(pendingTrashThoughts());
    runDetached(
        receiver ? receiver : this,
        [root = m_root, thoughts = std::move(thoughts)] { return measureStorage(root, thoughts); }, std::move(done));
}

ThoughtShelf::StorageSummary ThoughtShelf::measureStorage(const QString& root, const QList<Thought>& thoughts) {
    StorageSummary summary;
    QSet<QString> shelfNames{QLatin1String(captureNames::kManifest)};
    QSet<QString> sharedNames;
    QSet<QString> trashNames;
    for (const Thought& thought : thoughts) {
        switch (thought.bucket) {
            case ThoughtBucket::draft:
                ++summary.draftCount;
                thoughtFiles::registerThoughtFiles(root, thought, shelfNames);
                break;
            case ThoughtBucket::shelf:
                ++summary.shelfCount;
                thoughtFiles::registerThoughtFiles(root, thought, shelfNames);
                break;
            case ThoughtBucket::shared:
                ++summary.sharedCount;
                thoughtFiles::registerThoughtFiles(root, thought, sharedNames);
                break;
            case ThoughtBucket::trash:
                ++summary.trashCount;
                thoughtFiles::registerThoughtFiles(root, thought, trashNames);
                break;
        }
    }

    const QString shared = QLatin1String(captureNames::kSharedFolder);
    const QString rendered = QLatin1String(captureNames::kRenderedFolder);
    const QString manifest = QLatin1String(captureNames::kManifest);
    const auto top = folderScan::list(root, folderScan::Hidden::skip, folderScan::FinalLink::follow);
    for (const FolderEntry& entry : top.value_or(QList<FolderEntry>{})) {
        if (entry.name == shared || entry.name == rendered || entry.name == manifest) continue;
        if (!entry.modified || entry.kind != FolderEntry::Kind::regular || entry.size <= 0) continue;
        if (shelfNames.contains(entry.name)) {
            ++summary.shelfFiles;
            summary.shelfBytes += entry.size;
        } else if (sharedNames.contains(entry.name)) {
            ++summary.sharedFiles;
            summary.sharedBytes += entry.size;
        } else if (trashNames.contains(entry.name)) {
            ++summary.trashFiles;
            summary.trashBytes += entry.size;
        } else {
            ++summary.cacheCount;
            summary.cacheBytes += entry.size;
        }
    }

    const FileTally exports = folderScan::tallyTree(root + u'/' + shared);
    summary.sharedFiles += exports.files;
    summary.sharedBytes += exports.bytes;
    const FileTally cache = folderScan::tallyTree(root + u'/' + rendered);
    summary.cacheCount += cache.files;
    summary.cacheBytes += cache.bytes;
    return summary;
}

}  // namespace glimmet
