#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

namespace glimmet {

// Stateless image routines for what the companion sends; safe on any thread. Every decode of outside
// bytes checks the header's size first and runs under an allocation limit; JPEG goes through
// JpegDecoder and its bound on progressive scans.
class PreviewCodec {
public:
    struct Unpacked {
        QImage frame;                // null: no picture
        std::optional<double> time;  // seconds, finite and not negative

        bool operator==(const Unpacked& other) const { return frame == other.frame && time == other.time; }
    };

    static constexpr qsizetype maxJpegBytes = 1024 * 1024;
    static constexpr qsizetype maxPayloadBytes = maxJpegBytes + 8;
    static constexpr int maxPreviewDimension = 1080;

    // A previewFrame payload: an 8-byte big-endian double time, then a JPEG. The time and the picture are
    // judged separately.
    static Unpacked unpack(const QByteArray& payload);

    // A JPEG of 1 to 1080 pixels each way and at most 1 MiB, decoded in full here; null otherwise.
    static QImage decode(const QByteArray& jpeg);

    // A received or imported picture as it is kept, one the still readers open again (StillDecoder's
    // bounds), or none: PNG data passes through untouched with no picture;
    // anything else the image reader knows is decoded (first image only) and written as PNG, and the
    // decoded pixels come along so no one decodes the file again.
    struct Still {
        QByteArray png;
        QImage picture;

        bool operator==(const Still&) const = default;
    };
    static std::optional<Still> toStill(const QByteArray& data);
    static std::optional<QByteArray> toPNG(const QByteArray& data);
};

}  // namespace glimmet
