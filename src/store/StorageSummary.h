#pragma once

#include <QMetaType>

#include <cstdint>

namespace glimmet {

// How much of the Captures folder each bucket uses, with the export folder "Shared" counted as shared
// and the render cache "Rendered" and unowned top-level files as cache. A plain value, never kept.
struct StorageSummary {
    std::int64_t shelfCount = 0;
    // Files of shelf and of draft thoughts.
    std::int64_t shelfBytes = 0;
    std::int64_t sharedCount = 0;
    std::int64_t sharedBytes = 0;
    std::int64_t trashCount = 0;
    std::int64_t trashBytes = 0;
    std::int64_t cacheCount = 0;
    std::int64_t cacheBytes = 0;
    std::int64_t shelfFiles = 0;
    std::int64_t sharedFiles = 0;
    std::int64_t trashFiles = 0;
    std::int64_t draftCount = 0;

    bool operator==(const StorageSummary&) const = default;
};

}  // namespace glimmet

Q_DECLARE_METATYPE(glimmet::StorageSummary)
