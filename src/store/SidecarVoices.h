#pragma once

#include "store/FolderListing.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace glimmet::sidecarVoices {

// What the sweep and the storage summary need of a capture's sidecar: the narration files it names,
// as written there. Empty when the capture has no sidecar in the listing; none when it has one that
// cannot be read. The listing's look at the sidecar decides: an answer is kept with the file's device,
// inode, size and modification time to the nanosecond, and the file is read again (relative to the
// held folder) only once one of them changed. Safe on any thread.
std::optional<QStringList> of(const FolderListing& folder, const QString& mediaName);
// The same for a sidecar name already derived, with its entry in the listing (none when it is not there).
std::optional<QStringList> ofSidecar(const FolderListing& folder, const QString& sidecar, const FolderEntry* entry);

}  // namespace glimmet::sidecarVoices
