#pragma once

#include "platform/CancelToken.h"
#include "platform/Result.h"

#include <QImage>
#include <QSize>
#include <QString>

namespace glimmet::media {

// The first keyframe of a movie's first video stream, upright by its display matrix and scaled to fit
// `box` (never enlarged), as a QImage::Format_RGB32 picture. The cheapest picture a movie gives: the
// header alone is read, one picture is decoded on the calling thread, and the turn is made on the
// small picture. Fails with the corrupt-file or the cancellation error.
Result<QImage> firstKeyframeImage(const QString& path, QSize box, const CancelToken& cancel = {});

}  // namespace glimmet::media
