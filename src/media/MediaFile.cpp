/*
 * Opens a movie or WAVE file through FFmpeg, but with reading, seeking and cancelling done by its
 * own callbacks on a descriptor it holds. open() probes the format, checks a movie's index and
 * only then lets the demuxer loose on the file; openDecoder() sets up a decoder for one stream,
 * and read() and send(), or feed() for both, move packets from the file to it. FFmpeg keeps a raw
 * pointer to the MediaFile for the callbacks, which is why the object lives on the heap and can't
 * be copied.
 */
#include "media/MediaFile.h"

#include "media/MediaLibrary.h"
#include "media/MovieIndexCheck.h"
#include "platform/FileErrors.h"
#include "platform/RegularFile.h"

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace glimmet::media {

namespace {

constexpr int kIoBuffer = 64 * 1024;

// Looked up once; open() compares the pointer with the format that probing found, so both must
// come from FFmpeg's own table of demuxers.
const AVInputFormat* movieFormat() {
    static const AVInputFormat* const format = av_find_input_format("mov");
    return format;
}

const AVInputFormat* waveFormat() {
    static const AVInputFormat* const format = av_find_input_format("wav");
    return format;
}

}  // namespace

int MediaFile::shouldInterrupt(void* self) { return static_cast<MediaFile*>(self)->m_cancel.isCancelled() ? 1 : 0; }

// Reads with pread at m_offset, so the descriptor's own position is neither used nor moved. A
// short read is passed on as it is, and one broken off by a signal is tried again. Zero bytes must
// become AVERROR_EOF, as FFmpeg expects an error code for the end and not 0.
int MediaFile::readBytes(void* self, std::uint8_t* to, int count) {
    auto* file = static_cast<MediaFile*>(self);
    if (file->m_cancel.isCancelled()) return AVERROR_EXIT;
    for (;;) {
        const ssize_t got = ::pread(file->m_fd.get(), to, std::size_t(count), off_t(file->m_offset));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return AVERROR(errno);
        if (got == 0) return AVERROR_EOF;
        file->m_offset += got;
        return int(got);
    }
}

// Only moves m_offset; the next readBytes() starts there. In a file of 1000 bytes, SEEK_END with
// -8 gives 992, while AVSEEK_SIZE answers 1000 and moves nothing. A place before the start is
// refused, but one past the end is accepted and the next read there reports the end.
std::int64_t MediaFile::seekBytes(void* self, std::int64_t offset, int whence) {
    auto* file = static_cast<MediaFile*>(self);
    // AVSEEK_FORCE is a flag added to the mode, so it has to go before the modes can be compared.
    const int how = whence & ~AVSEEK_FORCE;
    struct stat info {};
    if ((how == AVSEEK_SIZE || how == SEEK_END) && ::fstat(file->m_fd.get(), &info) != 0) return AVERROR(errno);
    std::int64_t to = -1;
    switch (how) {
        case AVSEEK_SIZE: return info.st_size;
        case SEEK_SET: to = offset; break;
        case SEEK_CUR: to = file->m_offset + offset; break;
        case SEEK_END: to = info.st_size + offset; break;
        default: return AVERROR(EINVAL);
    }
    if (to < 0) return AVERROR(EINVAL);
    file->m_offset = to;
    return to;
}

Failure MediaFile::failure() const { return isCancelled() ? fileErrors::cancelled() : fileErrors::corruptFile(); }

Result<std::unique_ptr<MediaFile>> MediaFile::open(const QString& path, const CancelToken& cancel, Probe probe) {
    initializeMedia();
    std::unique_ptr<MediaFile> file(new MediaFile);
    file->m_cancel = cancel;
    if (cancel.isCancelled()) return fileErrors::cancelled();
    // Never waits for a writer: a pipe or a device in the file's place is refused, not opened, and so
    // is a link, as a capture never is one.
    OpenedFile opened = openRegularFile(path);
    if (!opened.ok()) return fileErrors::corruptFile();
    file->m_fd = std::move(opened.fd);
    const struct stat info = opened.info;

    // FFmpeg may free or replace this buffer, so it must come from av_malloc; until the I/O
    // context exists it is still ours to free.
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBuffer));
    if (!buffer) return fileErrors::corruptFile();
    file->m_io.reset(
        avio_alloc_context(buffer, kIoBuffer, 0, file.get(), &MediaFile::readBytes, nullptr, &MediaFile::seekBytes));
    if (!file->m_io) {
        av_free(buffer);
        return fileErrors::corruptFile();
    }
    const QByteArray url = path.toUtf8();
    const AVInputFormat* format = nullptr;
    // Probing reads through m_io and then rewinds it, so the demuxer opened below starts at the
    // first byte again.
    if (av_probe_input_buffer2(file->m_io.get(), &format, url.constData(), nullptr, 0, 0) < 0) return file->failure();
    // The movie demuxer sizes its index by what the tables claim, before reading them.
    if (format == movieFormat()) {
        if (!movieIndexFits(file->m_fd.get(), info.st_size)) return fileErrors::corruptFile();
    } else if (format != waveFormat()) {
        return fileErrors::corruptFile();
    }

    AVFormatContext* context = avformat_alloc_context();
    if (!context) return fileErrors::corruptFile();
    // With `pb` set, FFmpeg reads through our callbacks and doesn't open the path itself. It also
    // leaves `pb` alone when opening fails, so m_io stays the owner.
    context->pb = file->m_io.get();
    context->interrupt_callback = {&MediaFile::shouldInterrupt, file.get()};
    // Only plain files: a name from a sidecar must never reach a network or device protocol.
    Dictionary options;
    options.set("protocol_whitelist", "file");
    // On failure avformat_open_input frees the context itself.
    if (avformat_open_input(&context, url.constData(), format, options.address()) < 0) return file->failure();
    file->m_format.reset(context);
    if (probe == Probe::streams && avformat_find_stream_info(context, nullptr) < 0) return file->failure();
    return file;
}

int MediaFile::firstStream(AVMediaType type) const {
    for (unsigned i = 0; i < m_format->nb_streams; ++i) {
        const AVStream* s = m_format->streams[i];
        if (s->codecpar->codec_type == type && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC)) return int(i);
    }
    return -1;
}

Result<CodecContextPtr> MediaFile::openDecoder(int stream, int threads) const {
    const AVStream* s = m_format->streams[stream];
    const AVCodec* codec = avcodec_find_decoder(s->codecpar->codec_id);
    if (!codec) return fileErrors::corruptFile();
    CodecContextPtr decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), s->codecpar) < 0) return fileErrors::corruptFile();
    decoder->pkt_timebase = s->time_base;
    // The thread count takes effect in avcodec_open2, so it can't be changed on the opened
    // decoder.
    decoder->thread_count = threads;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) return fileErrors::corruptFile();
    return decoder;
}

// On true the packet holds a reference the caller must let go, as send() does; packets of other
// streams are dropped here. Cancelling is checked for each packet, since FFmpeg may serve many
// from its buffer without calling back.
Result<bool> MediaFile::read(int stream, AVPacket* packet) const {
    for (;;) {
        if (isCancelled()) return fileErrors::cancelled();
        const int r = av_read_frame(m_format.get(), packet);
        if (r == AVERROR_EOF) return false;
        if (r < 0) return failure();
        if (packet->stream_index == stream) return true;
        av_packet_unref(packet);
    }
}

// The packet is let go whatever the decoder answers. That includes EAGAIN, which counts as success
// here, so pictures waiting in the decoder should be received before the next packet is sent.
Result<void> MediaFile::send(AVCodecContext* decoder, AVPacket* packet,
                             const std::function<bool(const AVPacket&)>& unwanted) const {
    // Read per packet by the decoder, which drops only pictures nothing else is predicted from.
    if (unwanted) decoder->skip_frame = unwanted(*packet) ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
    const int r = avcodec_send_packet(decoder, packet);
    av_packet_unref(packet);
    if (r < 0 && r != AVERROR(EAGAIN) && r != AVERROR_INVALIDDATA) return failure();
    return {};
}

Result<bool> MediaFile::feed(AVCodecContext* decoder, int stream, AVPacket* packet,
                             const std::function<bool(const AVPacket&)>& unwanted) const {
    auto read = this->read(stream, packet);
    if (!read) return read;
    if (!*read) {
        // A null packet starts draining: the decoder then gives out the pictures it still holds,
        // and after them AVERROR_EOF.
        avcodec_send_packet(decoder, nullptr);
        return false;
    }
    if (auto sent = send(decoder, packet, unwanted); !sent) return sent.failure();
    return true;
}

}  // namespace glimmet::media
