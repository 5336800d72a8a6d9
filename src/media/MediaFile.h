#pragma once

#include "media/FfmpegPointers.h"
#include "platform/CancelToken.h"
#include "platform/FileDescriptor.h"
#include "platform/Result.h"

#include <QString>

#include <functional>
#include <memory>

namespace glimmet::media {

// A media file opened for reading, whose blocking reads give up once its token is cancelled. Only a
// regular file is read, through a descriptor of its own; only movies and WAVE files, and a movie only
// when its sample tables fit in its bytes.
class MediaFile {
public:
    // How much is read on opening: the streams probed by decoding their first packets, or only the
    // container's header, which is enough for a container that describes its streams (MP4).
    enum class Probe { streams, headerOnly };

    // Fails with the corrupt-file error when the file can't be read as one of those, or the
    // cancellation error.
    static Result<std::unique_ptr<MediaFile>> open(const QString& path, const CancelToken& cancel = {},
                                                   Probe probe = Probe::streams);
    MediaFile(const MediaFile&) = delete;
    MediaFile& operator=(const MediaFile&) = delete;

    AVFormatContext* context() const { return m_format.get(); }
    AVStream* stream(int index) const { return m_format->streams[index]; }
    // The first stream of the type (attached cover pictures aside), or -1.
    int firstStream(AVMediaType type) const;
    // A decoder for the stream, opened; `threads` 0 lets FFmpeg choose.
    Result<CodecContextPtr> openDecoder(int stream, int threads = 0) const;

    // Reads on to the next packet of `stream` and gives it to the decoder; at the end of the file
    // tells the decoder so and returns false. A damaged packet costs one picture, not the file. When
    // `unwanted` holds for a packet, its picture is not decoded if no other picture refers to it.
    Result<bool> feed(AVCodecContext* decoder, int stream, AVPacket* packet,
                      const std::function<bool(const AVPacket&)>& unwanted = {}) const;
    // feed() in two steps: reads on to the next packet of `stream` (false at the end of the file), and
    // gives a packet read to the decoder, letting it go.
    Result<bool> read(int stream, AVPacket* packet) const;
    Result<void> send(AVCodecContext* decoder, AVPacket* packet,
                      const std::function<bool(const AVPacket&)>& unwanted = {}) const;

    bool isCancelled() const { return m_cancel.isCancelled(); }
    // What a failed read means: the cancellation error once cancelled, else the corrupt-file error.
    Failure failure() const;

private:
    MediaFile() = default;
    static int shouldInterrupt(void* self);
    static int readBytes(void* self, std::uint8_t* to, int count);
    static std::int64_t seekBytes(void* self, std::int64_t offset, int whence);

    CancelToken m_cancel;
    FileDescriptor m_fd;
    std::int64_t m_offset = 0;
    // Declared before the format, which reads through it until it is closed.
    IoContextPtr m_io;
    InputContextPtr m_format;
};

}  // namespace glimmet::media
