#pragma once

#include "media/FfmpegPointers.h"
#include "platform/CancelToken.h"
#include "platform/Result.h"

#include <QString>

#include <memory>

namespace glimmet::media {

// A media file opened for reading, whose blocking reads give up once its token is cancelled.
class MediaFile {
public:
    // How much is read on opening: the streams probed by decoding their first packets, or only the
    // container's header, which is enough for a container that describes its streams (MP4).
    enum class Probe { streams, headerOnly };

    // Fails with the corrupt-file error when FFmpeg can't read the file, or the cancellation error.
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
    // tells the decoder so and returns false. A damaged packet costs one picture, not the file.
    Result<bool> feed(AVCodecContext* decoder, int stream, AVPacket* packet) const;

    bool isCancelled() const { return m_cancel.isCancelled(); }
    // What a failed read means: the cancellation error once cancelled, else the corrupt-file error.
    Failure failure() const;

private:
    MediaFile() = default;
    static int shouldInterrupt(void* self);

    CancelToken m_cancel;
    InputContextPtr m_format;
};

}  // namespace glimmet::media
