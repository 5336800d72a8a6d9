/*
 * Turns FFmpeg's error codes into failures whose message is the caller's words, a colon and
 * FFmpeg's own text.
 */
#include "media/MediaFailure.h"

extern "C" {
#include <libavutil/error.h>
}

namespace glimmet::media {

QString errorText(int averror) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(averror, text, sizeof text);
    return QString::fromUtf8(text);
}

Failure mediaFailure(int averror, const QString& what) {
    return Failure{kMediaDomain, averror, what + QStringLiteral(": ") + errorText(averror)};
}

}  // namespace glimmet::media
