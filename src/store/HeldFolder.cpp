/*
 * Lists, reads and removes entries relative to a folder descriptor that is opened once and closed
 * with the object. Listing and removal first reject "." and ".." in the path, then openInside
 * walks down one component at a time, so no link is followed on the way. Removal works from the
 * parent: removeEntry tries a plain unlink and hands a folder to removeTree, which calls it back
 * for the entries inside.
 */
#include "store/HeldFolder.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace glimmet {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Far deeper than anything the app writes; a deeper tree is left in place and reported.
constexpr int kDeepestRemoval = 64;

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    void reset(int fd) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// Errors that mean nothing stands at that path: a component is missing, is no folder, or is a link
// that O_NOFOLLOW refused. remove() counts these as success and others, such as EACCES, as
// failure.
bool isGone(int error) { return error == ENOENT || error == ENOTDIR || error == ELOOP; }

bool isPlainComponent(const QString& component) {
    return !component.isEmpty() && component != u"." && component != u"..";
}

// The folder the components lead to, each opened without following a link; -1 with errno set.
int openInside(int folder, const QStringList& components) {
    Descriptor current(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    for (const QString& component : components) {
        if (current.get() < 0) return -1;
        // openat runs before reset closes the folder it starts from. A failure leaves -1, which
        // the check above returns on the next turn, or release() after the last component.
        current.reset(::openat(current.get(), QFile::encodeName(component).constData(), kFolderFlags));
    }
    return current.release();
}

bool removeEntry(int folder, const char* name, int depth);

// Empties the folder by its descriptor, then removes it from its parent.
bool removeTree(int parent, const char* name, int depth) {
    // The entry the caller named has depth 0. A folder at depth 64 is still gone through, one at
    // 65 is refused, and that false is passed up to the caller.
    if (depth > kDeepestRemoval) return false;
    const int fd = ::openat(parent, name, kFolderFlags);
    if (fd < 0) {
        // Replaced by a file or a link meanwhile: that is removed as it stands.
        if (errno == ENOTDIR || errno == ELOOP) return removeEntry(parent, name, depth);
        return errno == ENOENT;
    }
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool removed = true;
    while (const dirent* entry = ::readdir(dir)) {
        const char* n = entry->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
        // The call stands left of && so that it still runs after an earlier failure: one entry
        // that stays does not spare the rest.
        removed = removeEntry(::dirfd(dir), n, depth + 1) && removed;
    }
    ::closedir(dir);
    if (::unlinkat(parent, name, AT_REMOVEDIR) == 0 || errno == ENOENT) return removed;
    return false;
}

bool removeEntry(int folder, const char* name, int depth) {
    if (::unlinkat(folder, name, 0) == 0 || errno == ENOENT) return true;
    // Linux says EISDIR for a folder; EPERM elsewhere.
    if (errno == EISDIR || errno == EPERM) return removeTree(folder, name, depth);
    return false;
}

}  // namespace

HeldFolder::HeldFolder(const QString& path, folderScan::FinalLink link)
    : m_fd(::open(QFile::encodeName(path).constData(),
                  link == folderScan::FinalLink::follow ? kFolderFlags & ~O_NOFOLLOW : kFolderFlags)) {}

HeldFolder::~HeldFolder() {
    if (m_fd >= 0) ::close(m_fd);
}

HeldFolder::HeldFolder(HeldFolder&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

std::optional<HeldFolder::Identity> HeldFolder::identity() const {
    struct stat st = {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    return Identity{quint64(st.st_dev), quint64(st.st_ino)};
}

// Asks the open descriptor, not the path, so a folder put in its place later cannot answer for it.
// Without a known identity nothing matches.
bool HeldFolder::isOwnFolder(const std::optional<Identity>& known) const {
    struct stat st = {};
    if (!known || m_fd < 0 || ::fstat(m_fd, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    return st.st_uid == ::geteuid() && Identity{quint64(st.st_dev), quint64(st.st_ino)} == *known;
}

std::optional<QList<FolderEntry>> HeldFolder::list(const QString& relative, folderScan::Hidden hidden) const {
    if (m_fd < 0) return std::nullopt;
    // Empty parts are dropped, so "" means the folder itself and "Rendered/" equals "Rendered";
    // remove() keeps them and so refuses both.
    const QStringList components = relative.split(u'/', Qt::SkipEmptyParts);
    if (!std::all_of(components.begin(), components.end(), isPlainComponent)) return std::nullopt;
    const int fd = openInside(m_fd, components);
    if (fd < 0) return std::nullopt;
    // The descriptor is not closed here: folderScan::list takes it over, even when it fails.
    return folderScan::list(fd, hidden);
}

bool HeldFolder::remove(const QString& relative) const {
    if (m_fd < 0) return false;
    QStringList components = relative.split(u'/');
    if (!std::all_of(components.begin(), components.end(), isPlainComponent)) return false;
    const QString last = components.takeLast();
    const Descriptor parent(openInside(m_fd, components));
    if (parent.get() < 0) return isGone(errno);
    return removeEntry(parent.get(), QFile::encodeName(last).constData(), 0);
}

FileContents HeldFolder::read(const QString& name, qint64 limit) const {
    if (m_fd < 0) return FileContents{FileContents::Status::failed, {}, EBADF};
    return readRegularFileAt(m_fd, name, limit);
}

}  // namespace glimmet
