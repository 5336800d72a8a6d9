#pragma once

#include "platform/Result.h"

namespace glimmet {

// Creates the folder and any missing parents, each new one readable by its owner only (0700).
// Folders that already exist keep their permissions.
Result<void> makePrivateFolders(const QString& folder);

}  // namespace glimmet
