#pragma once

#include <QString>

#include <cstdint>

namespace glimmet {

// What a deletion of working files, a purge or a clear reports back. Removal never stops on an error:
// a failure only sets `failed`, which never goes back to false.
struct CleanupResult {
    std::int64_t removedThoughts = 0;
    bool failed = false;

    // Removes the file or the folder with everything in it; a symbolic link is removed, never followed.
    // An item that is already gone is no failure. Safe on any thread.
    void remove(const QString& path);

    bool operator==(const CleanupResult&) const = default;
};

}  // namespace glimmet
