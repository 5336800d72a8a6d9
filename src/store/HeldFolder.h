#pragma once

#include "platform/RegularFile.h"
#include "store/FolderScan.h"

#include <QString>

#include <optional>

namespace glimmet {

// A folder held open by its descriptor from the check through the removals. Every listing and removal
// goes relative to that descriptor and never through a symbolic link, so a path swapped for a link
// meanwhile (the folder itself, or "Rendered" inside it) redirects nothing. Safe on any thread.
class HeldFolder {
public:
    // Who the folder is, as the store remembers it when it opens.
    struct Identity {
        quint64 device = 0;
        quint64 inode = 0;
        bool operator==(const Identity&) const = default;
    };

    // Opens the folder itself; a link in its place, or anything but a folder, is not opened. Only a
    // reader that deletes nothing may follow a link in the place of the folder itself.
    explicit HeldFolder(const QString& path, folderScan::FinalLink link = folderScan::FinalLink::refuse);
    ~HeldFolder();
    HeldFolder(HeldFolder&& other) noexcept;
    HeldFolder& operator=(HeldFolder&&) = delete;
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // None when the folder is not open or cannot be examined.
    std::optional<Identity> identity() const;
    // True when the folder is open, belongs to this user and is the folder known by that identity.
    bool isOwnFolder(const std::optional<Identity>& known) const;

    // The direct entries of the folder ("") or of a folder inside it ("Rendered"); none when that is
    // missing, not a folder or reached through a link.
    std::optional<QList<FolderEntry>> list(const QString& relative, folderScan::Hidden hidden) const;
    // Removes the entry ("a.png", "Shared/REV") with everything in it; a link is removed, never
    // followed, and nothing is reached through one. False when something could not be removed; an
    // entry already gone, or with a link or file on its way, is nothing to remove.
    bool remove(const QString& relative) const;
    // A regular file directly inside, of at most `limit` bytes; a pipe or a link is never opened.
    FileContents read(const QString& name, qint64 limit) const;

private:
    int m_fd = -1;
};

}  // namespace glimmet
