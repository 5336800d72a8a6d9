#pragma once

#include "platform/Date.h"

#include <QList>
#include <QString>

#include <optional>

namespace glimmet {

// Which file an entry is and which version of it: enough to tell an unchanged file without reading it.
struct FileStamp {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedSeconds = 0;
    qint64 modifiedNanoseconds = 0;

    bool operator==(const FileStamp&) const = default;
};

// One direct entry of a folder as lstat sees it: a link is a link, never what it points at.
struct FolderEntry {
    enum class Kind { regular, folder, link, other };

    QString name;
    Kind kind = Kind::other;
    qint64 size = 0;
    // None when the entry could not be examined (it vanished, or no permission).
    std::optional<Date> modified;
    FileStamp stamp;

    bool operator==(const FolderEntry&) const = default;
};

// The file counts and byte totals of a walk.
struct FileTally {
    qint64 files = 0;
    qint64 bytes = 0;

    bool operator==(const FileTally&) const = default;
};

// Listings and walks of the Captures folder that never leave it through a symbolic link. Each entry's
// type, size and modification time come with the listing itself. Safe on any thread.
namespace folderScan {

enum class Hidden { skip, include };
enum class FinalLink { follow, refuse };

// The direct entries of a folder in the order the file system returns them; none when the folder is
// missing, not a folder, or (with FinalLink::refuse) a symbolic link.
std::optional<QList<FolderEntry>> list(const QString& path, Hidden hidden, FinalLink link = FinalLink::refuse);
// The same for a folder already open; takes ownership of the descriptor.
std::optional<QList<FolderEntry>> list(int folder, Hidden hidden);

// Every regular file of more than zero bytes anywhere below the folder, not descending into links or
// hidden folders and not counting hidden files. A missing folder counts nothing.
FileTally tallyTree(const QString& path);

}  // namespace folderScan

}  // namespace glimmet
