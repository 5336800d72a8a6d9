#pragma once

#include "platform/Result.h"

namespace glimmet::media {

inline const QString kMediaDomain = QStringLiteral("Glimmet.Media");

// An FFmpeg error code as a failure: the code is FFmpeg's, the message says what failed and why.
Failure mediaFailure(int averror, const QString& what);

// FFmpeg's own text for an error code.
QString errorText(int averror);

}  // namespace glimmet::media
