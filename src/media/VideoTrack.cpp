/*
 * Reads a video stream's timing, stored size and display matrix into a plain record. Opening by
 * path finds the first video stream and hands it to the stream overload, which turns the matrix
 * into a filter string and derives the shown size from that string.
 */
#include "media/VideoTrack.h"

#include "media/MediaFile.h"

extern "C" {
#include <libavutil/display.h>
}

#include <QStringList>

#include <cmath>

namespace glimmet::media {

namespace {

// The filters that show a picture as the display matrix asks, as FFmpeg's own tools choose them;
// only quarter turns and mirrors are honoured, other angles show the picture as stored.
QString turnFor(const std::int32_t* matrix) {
    if (!matrix) return {};
    // FFmpeg reports the angle counter-clockwise, so it is negated to clockwise; the next line
    // shifts it to lie between -0.9 and 359.1, so a reported 90 becomes -90 and then 270. A matrix
    // with no usable angle gives NaN, which matches no branch below.
    double theta = -std::round(av_display_rotation_get(matrix));
    theta -= 360 * std::floor(theta / 360 + 0.9 / 360);
    if (std::fabs(theta - 90) < 1.0)
        return matrix[3] > 0 ? QStringLiteral("transpose=cclock_flip") : QStringLiteral("transpose=clock");
    // A true half turn has both entries negative and gets both flips; a single negative entry
    // means a mirror.
    if (std::fabs(theta - 180) < 1.0) {
        QStringList filters;
        if (matrix[0] < 0) filters << QStringLiteral("hflip");
        if (matrix[4] < 0) filters << QStringLiteral("vflip");
        return filters.join(u',');
    }
    if (std::fabs(theta - 270) < 1.0)
        return matrix[3] < 0 ? QStringLiteral("transpose=clock_flip") : QStringLiteral("transpose=cclock");
    if (std::fabs(theta) < 1.0 && matrix[4] < 0) return QStringLiteral("vflip");
    return {};
}

}  // namespace

VideoTrack VideoTrack::of(const AVStream* stream) {
    VideoTrack track;
    const AVRational tb = stream->time_base;
    if (stream->start_time != AV_NOPTS_VALUE) track.start = MediaTime::fromTimestamp(stream->start_time, tb);
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        track.duration = MediaTime::fromTimestamp(stream->duration, tb);
    track.naturalSize = {stream->codecpar->width, stream->codecpar->height};
    // Stays zero without side data, so a missing or short matrix means no turn.
    size_t size = 0;
    const auto* matrix =
        reinterpret_cast<const std::int32_t*>(av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size));
    track.turn = turnFor(size >= 9 * sizeof(std::int32_t) ? matrix : nullptr);
    // A 1920x1080 picture with a transpose is shown as 1080x1920; flips keep the size.
    track.displaySize =
        track.turn.contains(QStringLiteral("transpose")) ? track.naturalSize.transposed() : track.naturalSize;
    return track;
}

Result<VideoTrack> VideoTrack::of(const QString& path, const CancelToken& cancel) {
    auto file = MediaFile::open(path, cancel);
    if (!file) return file.failure();
    const int stream = file.value()->firstStream(AVMEDIA_TYPE_VIDEO);
    if (stream < 0) return file.value()->failure();
    return of(file.value()->stream(stream));
}

}  // namespace glimmet::media
