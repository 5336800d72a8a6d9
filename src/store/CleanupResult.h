#pragma once

#include <cstdint>

class QString;

namespace glimmet {

class HeldFolder;

// What a deletion of working files, a purge or a clear reports back. Removal never stops on an error:
// a failure only sets `failed`, which never goes back to false.
struct CleanupResult {
    std::int64_t removedThoughts = 0;
    bool failed = false;

    // Removes the entry of the held folder, a file or a folder with everything in it, never through a
    // symbolic link; an item that is already gone is no failure. Safe on any thread.
    void remove(const HeldFolder& folder, const QString& relative);

    bool operator==(const CleanupResult&) const = default;
};

}  // namespace glimmet
