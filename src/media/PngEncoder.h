#pragma once

#include <QByteArray>
#include <QImage>

namespace glimmet {

// Lossless PNG for screenshots, fast enough for the capture road: Qt's writer (zlib at its default
// level, every filter tried per row) takes half a second for a phone screen. Rows are filtered with
// "up" and compressed at zlib's fastest level in strips on a pool of our own, the strips joined into
// one zlib stream at full flushes, so any PNG decoder reads the file. 8 bits a channel: RGB, or RGBA
// when the picture has an alpha channel; deeper pictures go through Qt's writer to stay lossless. The
// picture's colour space goes with it as an embedded profile.
class PngEncoder {
public:
    // `standard` finds repeats anywhere in the last 32 KiB; `runs` only repeats of the byte before,
    // several times faster, and about as small for pictures of large flat areas such as pages we draw.
    enum class Compression { standard, runs };

    // Empty for a null picture or when encoding fails.
    static QByteArray encode(const QImage& image, Compression compression = Compression::standard);
};

}  // namespace glimmet
