#pragma once

#include "store/FolderScan.h"
#include "store/HeldFolder.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace glimmet {

// The direct entries of a held folder from one listing, hidden ones included, found by name, with the
// folder still held for reads beside them. A walk of the Captures folder asks it about every sidecar
// instead of looking each one up on the disk. Lives no longer than the held folder.
class FolderListing {
public:
    // None when the folder is not open or cannot be listed.
    static std::optional<FolderListing> of(const HeldFolder& folder);

    const HeldFolder& folder() const { return *m_folder; }
    const QList<FolderEntry>& entries() const { return m_entries; }
    // Where the entry of that name stands in entries().
    std::optional<qsizetype> indexOf(const QString& name) const;
    const FolderEntry* find(const QString& name) const;

private:
    FolderListing(const HeldFolder& folder, QList<FolderEntry> entries);

    const HeldFolder* m_folder;
    QList<FolderEntry> m_entries;
    QHash<QString, qsizetype> m_byName;
};

}  // namespace glimmet
