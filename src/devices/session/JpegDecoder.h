#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <memory>
#include <optional>

namespace glimmet {

// JPEG pictures through libjpeg-turbo's TurboJPEG API rather than Qt's reader, for a bound on the work
// of progressive files: thousands of tiny scans pass every size check yet make a decoder walk every
// block once per scan, for minutes. TurboJPEG's own limit stops at 500 scans; before that, a picture
// may hold only as many scans as a budget of block visits allows for its size (never fewer than any
// ordinary encoder writes). One decoder per thread.
class JpegDecoder {
public:
    static constexpr int kFewestScansAllowed = 64;
    static constexpr int kMostScansAllowed = 500;
    static constexpr qint64 kBlockVisitBudget = 4'000'000;

    JpegDecoder();
    ~JpegDecoder();
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    // Starts with the JPEG start-of-image marker.
    static bool looksLikeJpeg(const QByteArray& data);
    // The number of start-of-scan markers, found without decoding.
    static int scanCount(const QByteArray& jpeg);
    static int scansAllowed(QSize size);

    // The pixel size from the header, before any pixel is decoded; none when the header is unreadable.
    std::optional<QSize> size(const QByteArray& jpeg);
    // The whole picture in 32-bit RGB, or null when the data is not a JPEG, does not have the expected
    // size or holds more scans than allowed. Damaged data that still decodes gives its picture, as Qt's
    // reader did, with black where nothing could be read.
    QImage decode(const QByteArray& jpeg, QSize expected);

private:
    struct HandleDeleter {
        void operator()(void* handle) const;
    };
    std::unique_ptr<void, HandleDeleter> m_handle;
    int m_colorspace = 0;  // of the last header read
};

}  // namespace glimmet
