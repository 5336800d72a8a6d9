#include "store/FolderScan.h"

#include "store/SharedWork.h"

#include <QFile>

#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace glimmet::folderScan {

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// Takes ownership of the descriptor; closes it when the folder cannot be read.
DirHandle openListing(int fd) {
    if (fd < 0) return {};
    DIR* dir = ::fdopendir(fd);
    if (!dir) ::close(fd);
    return DirHandle(dir);
}

int openFolder(const QString& path, FinalLink link) {
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (link == FinalLink::refuse ? O_NOFOLLOW : 0);
    return ::open(QFile::encodeName(path).constData(), flags);
}

bool isDotOrDotDot(const char* name) { return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)); }

FolderEntry::Kind kindOf(mode_t mode) {
    if (S_ISREG(mode)) return FolderEntry::Kind::regular;
    if (S_ISDIR(mode)) return FolderEntry::Kind::folder;
    if (S_ISLNK(mode)) return FolderEntry::Kind::link;
    return FolderEntry::Kind::other;
}

// A folder this large has its entries examined by several threads at once.
constexpr size_t kSharedExamination = 1024;
constexpr size_t kExaminedAtOnce = 128;
// A tally's top-level entries may be whole folders: smaller pieces, shared sooner.
constexpr size_t kSharedTally = 128;
constexpr size_t kTalliedAtOnce = 16;

// The names of one listing, kept end to end in one buffer rather than one allocation each.
struct Names {
    std::vector<char> bytes;
    std::vector<size_t> starts;

    void add(const char* name) {
        starts.push_back(bytes.size());
        bytes.insert(bytes.end(), name, name + std::strlen(name) + 1);
    }
    size_t size() const { return starts.size(); }
    // The name and its length, without its terminating zero.
    std::pair<const char*, size_t> at(size_t i) const {
        const size_t end = i + 1 < starts.size() ? starts[i + 1] : bytes.size();
        return {bytes.data() + starts[i], end - starts[i] - 1};
    }
};

void examine(int fd, std::pair<const char*, size_t> name, FolderEntry& item) {
    item.name = QFile::decodeName(QByteArray::fromRawData(name.first, qsizetype(name.second)));
    struct stat st = {};
    if (::fstatat(fd, name.first, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
    item.kind = kindOf(st.st_mode);
    item.size = st.st_size;
    item.modified = Date::fromUnixSeconds(double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) / 1e9);
    item.stamp = FileStamp{quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size), qint64(st.st_mtim.tv_sec),
                           qint64(st.st_mtim.tv_nsec)};
}

void tally(DIR* dir, FileTally& total, int depth);

// One entry below the tallied folder: counted when a file, walked when a folder.
void tallyEntry(int fd, const char* name, FileTally& total, int depth) {
    struct stat st = {};
    if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (S_ISREG(st.st_mode)) {
        if (st.st_size > 0) {
            ++total.files;
            total.bytes += st.st_size;
        }
    } else if (S_ISDIR(st.st_mode)) {
        const DirHandle child = openListing(::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (child) tally(child.get(), total, depth + 1);
    }
}

void tally(DIR* dir, FileTally& total, int depth) {
    // Far deeper than anything the app writes; a deeper tree is not walked further.
    if (depth > 64) return;
    const int fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;  // hidden files and folders, "." and ".."
        tallyEntry(fd, entry->d_name, total, depth);
    }
}

}  // namespace

std::optional<QList<FolderEntry>> list(const QString& path, Hidden hidden, FinalLink link) {
    return list(openFolder(path, link), hidden);
}

std::optional<QList<FolderEntry>> list(int folder, Hidden hidden) {
    const DirHandle dir = openListing(folder);
    if (!dir) return std::nullopt;
    Names names;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (isDotOrDotDot(entry->d_name)) continue;
        if (hidden == Hidden::skip && entry->d_name[0] == '.') continue;
        names.add(entry->d_name);
    }
    QList<FolderEntry> entries(qsizetype(names.size()));
    const int fd = ::dirfd(dir.get());
    FolderEntry* const out = entries.data();
    shareWork(names.size(), kExaminedAtOnce, kSharedExamination, walkHelpers(), [&](size_t begin, size_t end, int) {
        for (size_t i = begin; i < end; ++i) examine(fd, names.at(i), out[i]);
    });
    return entries;
}

FileTally tallyTree(const QString& path) {
    const DirHandle dir = openListing(openFolder(path, FinalLink::refuse));
    if (!dir) return {};
    // The top level's entries (the export folders, the renders) are shared out, each walked whole by
    // one thread.
    Names names;
    while (const dirent* entry = ::readdir(dir.get()))
        if (entry->d_name[0] != '.') names.add(entry->d_name);
    const int fd = ::dirfd(dir.get());
    std::vector<FileTally> totals(size_t(walkHelpers()) + 1);
    shareWork(names.size(), kTalliedAtOnce, kSharedTally, walkHelpers(), [&](size_t begin, size_t end, int worker) {
        for (size_t i = begin; i < end; ++i) tallyEntry(fd, names.at(i).first, totals[size_t(worker)], 0);
    });
    FileTally total;
    for (const FileTally& part : totals) {
        total.files += part.files;
        total.bytes += part.bytes;
    }
    return total;
}

}  // namespace glimmet::folderScan
