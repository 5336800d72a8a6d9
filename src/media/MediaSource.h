#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace glimmet::media {

// Where a picture stream comes from: a file (no format), a capture device ("v4l2", "/dev/video0")
// or a synthetic source ("lavfi", "testsrc2=size=1179x2556:rate=30").
struct MediaSource {
    // FFmpeg's input format name; empty lets FFmpeg guess from the file.
    QString format;
    QString url;
    // Demuxer or device options, such as "framerate" or "video_size".
    QList<QPair<QString, QString>> options;
    // A live source produces frames at its own pace and loses the ones nobody takes in time;
    // a file or an unpaced source waits for its reader.
    bool live = false;

    bool operator==(const MediaSource&) const = default;
};

}  // namespace glimmet::media
