#include "store/SidecarVoices.h"

#include "store/CaptureNames.h"
#include "store/ClipTimeline.h"

#include <QHash>
#include <QMutex>

#include <utility>

namespace glimmet::sidecarVoices {

namespace {

struct Entry {
    FileStamp stamp;
    std::optional<QStringList> voices;
};

// Known by the file itself, so no path is built to ask.
using FileKey = std::pair<quint64, quint64>;

// Several threads of one walk ask at once; each asks the shard its file falls in.
constexpr size_t kShards = 16;
// Far more sidecars than a store holds; past it a shard starts again rather than grow.
constexpr qsizetype kLargestShard = 100000 / qsizetype(kShards);

struct Shard {
    QMutex mutex;
    QHash<FileKey, Entry> entries;
};

Shard& shardOf(const FileKey& key) {
    static Shard shards[kShards];
    return shards[(key.first * 31 + key.second) % kShards];
}

std::optional<QStringList> read(const FolderListing& folder, const QString& sidecar) {
    using Status = FileContents::Status;
    const FileContents file = folder.folder().read(sidecar, ClipTimeline::kLargestSidecar);
    if (file.status == Status::missing) return QStringList{};
    if (file.status != Status::read) return std::nullopt;
    const auto timeline = ClipTimeline::decode(file.bytes);
    if (!timeline) return std::nullopt;
    QStringList voices;
    voices.reserve(timeline->voice.size());
    for (const ClipTimeline::Voice& voice : timeline->voice) voices.append(voice.file);
    return voices;
}

}  // namespace

std::optional<QStringList> of(const FolderListing& folder, const QString& mediaName) {
    // A capture that can have no sidecar has none.
    const auto sidecar = captureNames::sidecarName(mediaName);
    if (!sidecar) return QStringList{};
    return ofSidecar(folder, *sidecar, folder.find(*sidecar));
}

std::optional<QStringList> ofSidecar(const FolderListing& folder, const QString& sidecar, const FolderEntry* entry) {
    if (!entry) return QStringList{};
    // Not examined, or no regular file: a sidecar that cannot be read.
    if (!entry->modified || entry->kind != FolderEntry::Kind::regular) return std::nullopt;
    // The listing looked before the read: should the file change in between, the next look sees
    // another stamp.
    const FileKey key{entry->stamp.device, entry->stamp.inode};
    Shard& shard = shardOf(key);
    {
        const QMutexLocker lock(&shard.mutex);
        if (const auto hit = shard.entries.constFind(key);
            hit != shard.entries.constEnd() && hit->stamp == entry->stamp)
            return hit->voices;
    }
    std::optional<QStringList> voices = read(folder, sidecar);
    const QMutexLocker lock(&shard.mutex);
    if (shard.entries.size() >= kLargestShard) shard.entries.clear();
    shard.entries.insert(key, Entry{entry->stamp, voices});
    return voices;
}

}  // namespace glimmet::sidecarVoices
