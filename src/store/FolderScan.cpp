#include "store/FolderScan.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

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

void tally(DIR* dir, FileTally& total, int depth) {
    // Far deeper than anything the app writes; a deeper tree is not walked further.
    if (depth > 64) return;
    const int fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;  // hidden files and folders, "." and ".."
        struct stat st = {};
        if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(st.st_mode)) {
            if (st.st_size > 0) {
                ++total.files;
                total.bytes += st.st_size;
            }
        } else if (S_ISDIR(st.st_mode)) {
            const DirHandle child =
                openListing(::openat(fd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (child) tally(child.get(), total, depth + 1);
        }
    }
}

}  // namespace

std::optional<QList<FolderEntry>> list(const QString& path, Hidden hidden, FinalLink link) {
    return list(openFolder(path, link), hidden);
}

std::optional<QList<FolderEntry>> list(int folder, Hidden hidden) {
    const DirHandle dir = openListing(folder);
    if (!dir) return std::nullopt;
    const int fd = ::dirfd(dir.get());
    QList<FolderEntry> entries;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (isDotOrDotDot(entry->d_name)) continue;
        if (hidden == Hidden::skip && entry->d_name[0] == '.') continue;
        FolderEntry item;
        item.name = QFile::decodeName(entry->d_name);
        struct stat st = {};
        if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            item.kind = kindOf(st.st_mode);
            item.size = st.st_size;
            item.modified = Date::fromUnixSeconds(double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) / 1e9);
            item.stamp = FileStamp{quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
                                   qint64(st.st_mtim.tv_sec), qint64(st.st_mtim.tv_nsec)};
        }
        entries.append(std::move(item));
    }
    return entries;
}

FileTally tallyTree(const QString& path) {
    FileTally total;
    if (const DirHandle dir = openListing(openFolder(path, FinalLink::refuse))) tally(dir.get(), total, 0);
    return total;
}

}  // namespace glimmet::folderScan
