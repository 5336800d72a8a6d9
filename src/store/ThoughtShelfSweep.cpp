// The expired-file sweep: brings the Captures folder back in line with the thought list.
#include "store/ThoughtShelf.h"
#include "store/ListUnsharing.h"

#include "platform/SafeName.h"
#include "platform/Uuid.h"
#include "store/CaptureNames.h"
#include "store/ClipTimeline.h"
#include "store/FolderListing.h"
#include "store/FolderScan.h"
#include "store/ThoughtFiles.h"

namespace glimmet {

namespace {

constexpr double kOrphanAge = 600.0;

// E is a render of P when it is P or begins with P followed by "-": look P up at every hyphen of E.
bool isRenderOfAny(const QString& entry, const QSet<QString>& protectedNames) {
    if (protectedNames.contains(entry)) return true;
    for (qsizetype i = entry.indexOf(u'-'); i >= 0; i = entry.indexOf(u'-', i + 1))
        if (protectedNames.contains(entry.left(i))) return true;
    return false;
}

}  // namespace

void ThoughtShelf::sweepExpiredFiles(const HeldFolder& folder, const QString& root, const QList<Thought>& expired,
                                     const QList<Thought>& liveThoughts, const QList<Thought>& pending,
                                     const QSet<QString>& preparing, CaptureRetention retention, Date now,
                                     bool clearRenderCache, CleanupResult& result, const ActiveWriters* writers,
                                     const ListedNames* listed) {
    // A folder that is not there holds nothing to sweep.
    if (!folder.isOpen()) return;
    const QString shared = QLatin1String(captureNames::kSharedFolder);
    const QString rendered = QLatin1String(captureNames::kRenderedFolder);
    // Everything removed lies directly in the root or in one of its two sub-folders, and never
    // through a link that stands where a sub-folder belongs: the held folder reaches nothing through one.
    const auto remove = [&](const std::optional<QString>& relative) {
        // Names relative to the root, as writers hold them: "x.mp4.partial", "Rendered/x.mp4".
        if (!relative || (writers && writers->holdsAnythingAt(*relative))) return;
        if (listed && listed->contains(*relative)) return;
        result.remove(folder, *relative);
    };
    const auto removeInside = [&](const QString& subfolder, const QString& entry) { remove(subfolder + u'/' + entry); };

    // 1. The render listing, made once for the expired thoughts and only when there are any.
    const QList<FolderEntry> renders =
        expired.isEmpty() ? QList<FolderEntry>{}
                          : folder.list(rendered, folderScan::Hidden::include).value_or(QList<FolderEntry>{});

    // 2. Files of the expired thoughts.
    for (const Thought& thought : expired) {
        for (const QString& file : thought.files) {
            const auto name = bareFileName(file);
            if (!name) continue;
            if (const auto timeline = ClipTimeline::load(root + u'/' + *name)) {
                for (const ClipTimeline::Voice& voice : timeline->voice)
                    if (isSafeBareName(voice.file)) remove(voice.file);
            }
            remove(*name);
            remove(captureNames::sidecarName(*name));
            remove(captureNames::unreadableSidecarName(*name));
            remove(captureNames::stillFrameMovieName(*name));
            for (const FolderEntry& entry : renders)
                if (captureNames::isRenderOf(entry.name, *name)) removeInside(rendered, entry.name);
        }
        for (const QString& memo : thought.voice) remove(bareFileName(memo));
        removeInside(shared, captureNames::exportFolderName(thought.revision));
    }

    // 3. What the live and the pending thoughts protect, their sidecars found in one listing of the root.
    const auto top = FolderListing::of(folder);
    QStringList unreadTakePrefixes;
    std::vector<quint8> owned;
    if (top) {
        const QList<Thought> owners = pending.isEmpty() ? liveThoughts : liveThoughts + pending;
        owned = thoughtFiles::ownerRanks(
            *top, owners, [](const Thought&) -> quint8 { return 0; }, 1, &unreadTakePrefixes);
    }
    QSet<QString> liveNames;
    QSet<QString> exportKeep;
    QSet<QString> pendingFiles;
    for (const Thought& thought : liveThoughts) {
        for (const QString& file : thought.files)
            if (const auto name = bareFileName(file)) liveNames.insert(*name);
        if (thought.bucket == ThoughtBucket::draft || thought.bucket == ThoughtBucket::shelf)
            exportKeep.insert(captureNames::exportFolderName(thought.revision));
    }
    for (const Thought& thought : pending) {
        for (const QString& file : thought.files) {
            if (const auto name = bareFileName(file)) {
                liveNames.insert(*name);
                pendingFiles.insert(*name);
            }
        }
        exportKeep.insert(captureNames::exportFolderName(thought.revision));
    }

    // 4. Orphans in the root: regular files no thought names, untouched for ten minutes.
    const QString manifest = QLatin1String(captureNames::kManifest);
    const Date orphanCutoff = now.plus(-kOrphanAge);
    for (const FolderEntry& entry : top ? top->entries() : QList<FolderEntry>{}) {
        if (entry.name.startsWith(u'.')) continue;
        if (entry.name == shared || entry.name == rendered || entry.name == manifest) continue;
        // Kept by name: an entry that reads like a kept one is kept with it.
        if (owned[size_t(*top->indexOf(entry.name))] == 0) continue;
        if (thoughtFiles::startsWithAny(entry.name, unreadTakePrefixes)) continue;
        if (entry.kind != FolderEntry::Kind::regular || !entry.modified) continue;
        if (*entry.modified <= orphanCutoff) remove(entry.name);
    }

    // 5. Renders no thought protects.
    if (const auto listed = folder.list(rendered, folderScan::Hidden::include)) {
        QSet<QString> protectedNames = clearRenderCache ? pendingFiles : liveNames;
        protectedNames.unite(preparing);
        for (const FolderEntry& entry : *listed)
            if (!isRenderOfAny(entry.name, protectedNames)) removeInside(rendered, entry.name);
    }

    const auto exports = folder.list(shared, folderScan::Hidden::include);
    if (!exports) return;

    // Copies cut short (the app ended mid-copy) in the export folders that stay: a temporary no copy
    // still fills. Without the writers to ask, only one untouched for the orphan age.
    for (const FolderEntry& entry : *exports) {
        if (entry.kind != FolderEntry::Kind::folder) continue;
        const QString exportFolder = shared + u'/' + entry.name;
        for (const FolderEntry& inside :
             folder.list(exportFolder, folderScan::Hidden::include).value_or(QList<FolderEntry>{})) {
            if (inside.kind != FolderEntry::Kind::regular || !captureNames::isExportTemporaryName(inside.name))
                continue;
            if (!writers && (!inside.modified || *inside.modified > orphanCutoff)) continue;
            remove(exportFolder + u'/' + inside.name);
        }
    }

    // 6. Export folders older than the retention period.
    const auto period = retentionPeriod(retention);
    if (!period) return;
    const Date retentionCutoff = now.plus(-*period);
    for (const FolderEntry& entry : *exports) {
        if (exportKeep.contains(entry.name)) continue;
        // An entry whose date cannot be read counts as infinitely old.
        if (!entry.modified || *entry.modified < retentionCutoff) removeInside(shared, entry.name);
    }
}

void ThoughtShelf::sweepExpiredFiles(const QString& root, const QList<Thought>& expired,
                                     const QList<Thought>& liveThoughts, const QList<Thought>& pending,
                                     const QSet<QString>& preparing, CaptureRetention retention, Date now,
                                     bool clearRenderCache, CleanupResult& result, const ActiveWriters* writers,
                                     const ListedNames* listed) {
    sweepExpiredFiles(HeldFolder(root), root, expired, liveThoughts, pending, preparing, retention, now,
                      clearRenderCache, result, writers, listed);
}

std::shared_ptr<ListedNames> ThoughtShelf::beginBackgroundSweep() {
    m_runningSweeps.push_back(std::make_shared<ListedNames>());
    return m_runningSweeps.back();
}

void ThoughtShelf::endBackgroundSweep(const std::shared_ptr<ListedNames>& listed) {
    std::erase(m_runningSweeps, listed);
}

// A background sweep sees only its snapshots; every change of the list or the undo window after them
// is handed to it, so what the store files meanwhile is never taken for an orphan. Sharing the lists
// keeps this off the main thread's bill: the sweep works out the names.
void ThoughtShelf::protectFromRunningSweeps() {
    if (m_runningSweeps.empty()) return;
    const QList<Thought> pending = pendingTrashThoughts();
    for (const auto& listed : m_runningSweeps) listed->publish(m_thoughts, pending);
    unshareOffThread(this, m_thoughts);
}

}  // namespace glimmet
