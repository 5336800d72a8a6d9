#pragma once

#include "platform/Result.h"

#include <QString>

#include <sys/types.h>

namespace glimmet {

// mkdir -p: creates every missing folder of the path with the given mode (an existing folder is left
// as it is) and keeps the reason of a failure as the system's text. A path that ends in something other
// than a folder fails.
Result<void> makeFolderPath(const QString& path, mode_t mode);

}  // namespace glimmet
