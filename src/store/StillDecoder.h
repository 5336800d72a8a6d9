#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

namespace glimmet {

// Reads stills from files that come from outside (screenshots, imports) within one set of bounds, so
// whoever decodes one (the still cache, the export copies) refuses the same oversized or hostile files.
struct StillDecoder {
    StillDecoder() = delete;

    // Stills larger than this are refused before any pixel is decoded.
    static constexpr qint64 kLargestPixels = 32 * 1024 * 1024;
    // What the reader may allocate: the largest still at eight bytes a pixel, so 16-bit PNGs still read.
    static constexpr int kAllocationLimitMb = 256;

    // The pixel size from the file's header, without decoding; none when the file gives none.
    static std::optional<QSize> dimensions(const QString& path);
    // The file's first image as premultiplied ARGB, its alpha kept. None for a missing, unreadable or
    // oversized image. Any thread.
    static std::optional<QImage> decode(const QString& path);
};

}  // namespace glimmet
