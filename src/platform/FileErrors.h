#pragma once

#include "platform/Result.h"

namespace glimmet::fileErrors {

inline const QString kDomain = QStringLiteral("Glimmet.File");

enum Code { corruptFileCode = 259, writeUnknownCode = 512, cancelledCode = 3072 };

// A file that exists but is not what its name says, or cannot be decoded.
Failure corruptFile();
// A file that could not be written, for no reason known to the writer.
Failure writeUnknown();
// Work given up because its caller no longer wants it; callers treat it as silent.
Failure cancelled();
bool isCancelled(const Failure& failure);

}  // namespace glimmet::fileErrors
