#include "store/FolderListing.h"

namespace glimmet {

std::optional<FolderListing> FolderListing::of(const HeldFolder& folder) {
    auto entries = folder.list(QString(), folderScan::Hidden::include);
    if (!entries) return std::nullopt;
    return FolderListing(folder, std::move(*entries));
}

FolderListing::FolderListing(const HeldFolder& folder, QList<FolderEntry> entries)
    : m_folder(&folder), m_entries(std::move(entries)) {
    m_byName.reserve(m_entries.size());
    for (qsizetype i = 0; i < m_entries.size(); ++i) m_byName.insert(m_entries.at(i).name, i);
}

std::optional<qsizetype> FolderListing::indexOf(const QString& name) const {
    const auto it = m_byName.constFind(name);
    if (it == m_byName.constEnd()) return std::nullopt;
    return *it;
}

const FolderEntry* FolderListing::find(const QString& name) const {
    const auto at = indexOf(name);
    return at ? &m_entries.at(*at) : nullptr;
}

}  // namespace glimmet
