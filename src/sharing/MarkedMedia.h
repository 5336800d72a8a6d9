#pragma once

#include "platform/Result.h"
#include "store/ClipTimeline.h"

#include <QList>
#include <QString>

class QPainter;

namespace glimmet {

// Burns ink into media in the mark style. Keeps no state; any thread.
struct MarkedMedia {
    MarkedMedia() = delete;

    // Strokes every mark visible at `time` over the whole of the painter's device (an image), leaving the
    // painter's state as it found it.
    static void draw(const QList<ClipTimeline::Mark>& marks, double time, QPainter& painter);

    // Writes `destination` as a PNG of the first image of `source` with its persistent marks (those without
    // an end) drawn over it, alpha kept. A source that cannot be read or is too large fails as a corrupt
    // file; a bitmap or PNG that cannot be made fails as an unknown write failure; the file system's own
    // failure passes through. Nothing is written unless every step succeeds, and the write is atomic.
    static Result<void> picture(const QString& source, const QList<ClipTimeline::Mark>& marks,
                                const QString& destination);
};

}  // namespace glimmet
