#pragma once

#include "media/EditList.h"
#include "media/MediaTime.h"

#include <QList>
#include <QSize>
#include <QString>

namespace glimmet::media {

// One sound file placed on the composed axis: its first `length` plays from `at`.
struct AudioPlacement {
    QString path;
    MediaTime at;
    MediaTime length;

    MediaTime end() const { return at + length; }
    bool operator==(const AudioPlacement&) const = default;
};

// A clip made of one movie's pictures under an edit list and any number of sound files; it
// references the files and holds no media itself.
struct Composition {
    QString videoPath;
    // From composed time to the movie's stream time.
    EditList video;
    // Pixel size of the pictures as shown.
    QSize size;
    // Every placement is its own track: overlapping ones play together.
    QList<AudioPlacement> audio;

    MediaTime duration() const { return video.duration(); }
    bool operator==(const Composition&) const = default;
};

}  // namespace glimmet::media
