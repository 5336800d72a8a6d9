#include "media/MediaFile.h"

#include "media/MediaLibrary.h"
#include "platform/FileErrors.h"

namespace glimmet::media {

int MediaFile::shouldInterrupt(void* self) { return static_cast<MediaFile*>(self)->m_cancel.isCancelled() ? 1 : 0; }

Failure MediaFile::failure() const { return isCancelled() ? fileErrors::cancelled() : fileErrors::corruptFile(); }

Result<std::unique_ptr<MediaFile>> MediaFile::open(const QString& path, const CancelToken& cancel, Probe probe) {
    initializeMedia();
    std::unique_ptr<MediaFile> file(new MediaFile);
    file->m_cancel = cancel;
    if (cancel.isCancelled()) return fileErrors::cancelled();
    AVFormatContext* context = avformat_alloc_context();
    if (!context) return fileErrors::corruptFile();
    context->interrupt_callback = {&MediaFile::shouldInterrupt, file.get()};
    // Only plain files: a name from a sidecar must never reach a network or device protocol.
    Dictionary options;
    options.set("protocol_whitelist", "file");
    const QByteArray url = path.toUtf8();
    // On failure avformat_open_input frees the context itself.
    if (avformat_open_input(&context, url.constData(), nullptr, options.address()) < 0) return file->failure();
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
    decoder->thread_count = threads;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) return fileErrors::corruptFile();
    return decoder;
}

Result<bool> MediaFile::feed(AVCodecContext* decoder, int stream, AVPacket* packet) const {
    for (;;) {
        if (isCancelled()) return fileErrors::cancelled();
        int r = av_read_frame(m_format.get(), packet);
        if (r == AVERROR_EOF) {
            avcodec_send_packet(decoder, nullptr);
            return false;
        }
        if (r < 0) return failure();
        if (packet->stream_index != stream) {
            av_packet_unref(packet);
            continue;
        }
        r = avcodec_send_packet(decoder, packet);
        av_packet_unref(packet);
        if (r < 0 && r != AVERROR(EAGAIN) && r != AVERROR_INVALIDDATA) return failure();
        return true;
    }
}

}  // namespace glimmet::media
