/*
 * Takes one listing of a held folder and answers name lookups from memory. The factory lists the
 * folder, and the constructor builds a hash table of indexes into that list, which lookups then
 * only read. Both sides must hash and probe alike.
 */
#include "store/FolderListing.h"

#include <QHashFunctions>

#include <bit>

namespace glimmet {

std::optional<FolderListing> FolderListing::of(const HeldFolder& folder) {
    auto entries = folder.list(QString(), folderScan::Hidden::include);
    if (!entries) return std::nullopt;
    return FolderListing(folder, std::move(*entries));
}

FolderListing::FolderListing(const HeldFolder& folder, QList<FolderEntry> entries)
    : m_folder(&folder), m_entries(std::move(entries)) {
    // At most half full, so a probe ends soon.
    m_slots.resize(std::bit_ceil(size_t(m_entries.size()) * 2 + 2));
    const size_t mask = m_slots.size() - 1;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const QString& name = m_entries.at(i).name;
        const size_t hash = qHash(name);
        // Linear probing from the low bits of the hash, wrapping through the mask. Three entries
        // give 8 slots and mask 7, so a name whose slot 7 is taken tries slot 0 next.
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            Slot& slot = m_slots[at];
            if (slot.index < 0 || (slot.hash == hash && m_entries.at(slot.index).name == name)) {
                slot = Slot{hash, i};
                break;
            }
        }
    }
}

std::optional<qsizetype> FolderListing::indexOf(QStringView name) const {
    const size_t hash = qHash(name);
    const size_t mask = m_slots.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot& slot = m_slots[at];
        // Even an empty folder gets 2 slots, so there is an empty one to stop at.
        if (slot.index < 0) return std::nullopt;
        if (slot.hash == hash && m_entries.at(slot.index).name == name) return slot.index;
    }
}

const FolderEntry* FolderListing::find(QStringView name) const {
    const auto at = indexOf(name);
    return at ? &m_entries.at(*at) : nullptr;
}

}  // namespace glimmet
