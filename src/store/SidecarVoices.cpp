#include "store/SidecarVoices.h"

#include "store/ClipTimeline.h"

#include <QFile>
#include <QHash>
#include <QMutex>

#include <cerrno>
#include <sys/stat.h>

namespace glimmet::sidecarVoices {

namespace {

struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const Identity& o) const {
        return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec;
    }
};

struct Entry {
    Identity identity;
    std::optional<QStringList> voices;
};

// Far more sidecars than a store holds; past it the cache starts again rather than grow.
constexpr qsizetype kLargestCache = 100000;

struct Cache {
    QMutex mutex;
    QHash<QString, Entry> entries;
};

Cache& cache() {
    static Cache c;
    return c;
}

}  // namespace

std::optional<QStringList> of(const QString& mediaPath) {
    // A capture that can have no sidecar has none.
    const auto path = ClipTimeline::sidecarPath(mediaPath);
    if (!path) return QStringList{};
    const QString& sidecar = *path;
    struct stat st = {};
    if (::lstat(QFile::encodeName(sidecar).constData(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return QStringList{};
        return std::nullopt;
    }
    // Looked at before the read: should the file change in between, the next look sees another identity.
    const Identity identity{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
    Cache& c = cache();
    {
        const QMutexLocker lock(&c.mutex);
        if (const auto hit = c.entries.constFind(sidecar); hit != c.entries.constEnd() && hit->identity == identity)
            return hit->voices;
    }
    std::optional<QStringList> voices;
    if (const auto timeline = ClipTimeline::load(mediaPath)) {
        voices.emplace();
        for (const ClipTimeline::Voice& voice : timeline->voice) voices->append(voice.file);
    }
    const QMutexLocker lock(&c.mutex);
    if (c.entries.size() >= kLargestCache) c.entries.clear();
    c.entries.insert(sidecar, Entry{identity, voices});
    return voices;
}

}  // namespace glimmet::sidecarVoices
