#pragma once

#include <QImage>

namespace glimmet {

// One decoded video frame of a direct stream, as the USB capture worker hands it to the display.
struct VideoSample {
    QImage image;
    qint64 presentationTimeUs = 0;
    // Shown as soon as it is enqueued, whatever its time stamp.
    bool displayImmediately = false;

    bool operator==(const VideoSample&) const = default;
};

}  // namespace glimmet
