#pragma once

#include "media/VideoEncoding.h"
#include "platform/CancelToken.h"
#include "platform/Result.h"
#include "store/ClipTimeline.h"

#include <QList>
#include <QSize>
#include <QString>

class QImage;
class QPainter;

namespace glimmet {

class ActiveWriters;
namespace media {
struct Composition;
}

// Burns ink into media in the mark style. Keeps no state; any thread.
struct MarkedMedia {
    MarkedMedia() = delete;

    // Strokes every mark visible at `time` over the whole of the painter's device (an image), leaving the
    // painter's state as it found it.
    static void draw(const QList<ClipTimeline::Mark>& marks, double time, QPainter& painter);

    // Strokes the persistent marks (those without an end) over `image`, the same pixels one painter
    // straight over it would give. False when the image can't be painted on. Any thread.
    static bool burn(QImage& image, const QList<ClipTimeline::Mark>& marks);

    // Writes `destination` as a PNG of the first image of `source` with its persistent marks (those without
    // an end) drawn over it, alpha kept. A source that cannot be read or is too large fails as a corrupt
    // file; a bitmap or PNG that cannot be made fails as an unknown write failure; the file system's own
    // failure passes through. Nothing is written unless every step succeeds, and the write is atomic.
    static Result<void> picture(const QString& source, const QList<ClipTimeline::Mark>& marks,
                                const QString& destination);
    // The same picture as PNG bytes, for a writer of its own.
    static Result<QByteArray> encodePicture(const QString& source, const QList<ClipTimeline::Mark>& marks);

    // Renders a capture (a recording, or a screenshot with narration) and its sidecar into an MPEG-4 movie
    // at `destination`: trims applied, holds and freezes played out, narration mixed in and the ink burned
    // in at the moment it was drawn. The cheapest method that reproduces the capture is tried first and a
    // failing one falls through to the next: the narrated still, a packet copy, a packet copy with the
    // narration, and a re-encode at 30 frames per second. The movie is made as "<UUID>.mp4" beside the
    // destination, held in `writers` (by its name relative to the capture's folder) from before it exists,
    // removed on every way out and moved into place only after success, never over an existing file.
    // Fails with the load's error, the corrupt-file error when some narration is unavailable, the
    // cancellation error, or the re-encode's or the move's error. Any thread but the main one.
    static Result<void> movie(const QString& source, const QString& destination, ActiveWriters& writers,
                              const CancelToken& cancel = {});

    // How a narrated still is encoded: its handful of frames, nearly all repeats, gain nothing from
    // more threads, B-frames or looking ahead, and each of them makes x264 keep more pictures.
    static media::VideoEncoding narratedStillEncoding(QSize size);

    // The frames (at 30 per second) a narrated still of `duration` seconds encodes: 0, one a second, those
    // at which a mark appears, grows or ends, and a last one half a frame or more before the end.
    static QList<int> stillFrames(double duration, const QList<ClipTimeline::Mark>& marks, double offset);

    // Writes `destination` as a movie of the still at `image` for the composition's length, the marks shown
    // as at each frame's time plus `offset`, with the composition's narration. Fails with the corrupt-file
    // error for a length that is not positive or a still that can't be read.
    static Result<void> narratedStill(const QString& image, const media::Composition& composition,
                                      const QList<ClipTimeline::Mark>& marks, double offset, const QString& destination,
                                      const CancelToken& cancel = {});
};

}  // namespace glimmet
