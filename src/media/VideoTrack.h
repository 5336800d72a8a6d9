#pragma once

#include "media/MediaTime.h"
#include "platform/CancelToken.h"
#include "platform/Result.h"

#include <QSize>
#include <QString>

struct AVStream;

namespace glimmet::media {

// What a movie's first video stream is, read without decoding a picture.
struct VideoTrack {
    // The stream's own range on its time axis.
    MediaTime start;
    MediaTime duration;
    // Pixel size as stored.
    QSize naturalSize;
    // Pixel size as shown: the stored size under the display matrix.
    QSize displaySize;
    // The FFmpeg filters that turn a stored picture upright ("transpose=clock"), or empty.
    QString turn;

    // Fails with the corrupt-file error for a file that is not a movie with a video stream, or with
    // the cancellation error.
    static Result<VideoTrack> of(const QString& path, const CancelToken& cancel = {});
    // The track of an opened stream.
    static VideoTrack of(const AVStream* stream);

    bool operator==(const VideoTrack&) const = default;
};

}  // namespace glimmet::media
