#pragma once

#include "store/FolderScan.h"
#include "store/HeldFolder.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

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
    // Where the entry of that name stands in entries(); of two names that read alike (bytes that are
    // no text, shown the same), the later one.
    std::optional<qsizetype> indexOf(QStringView name) const;
    const FolderEntry* find(QStringView name) const;

private:
    FolderListing(const HeldFolder& folder, QList<FolderEntry> entries);

    // An open-addressed index of the names: a walk asks it several times for every file, and the
    // stored hash settles most misses without touching the name.
    struct Slot {
        size_t hash = 0;
        qsizetype index = -1;
    };

    const HeldFolder* m_folder;
    QList<FolderEntry> m_entries;
    std::vector<Slot> m_slots;
};

}  // namespace glimmet
