/*
 * Opens a capture device, file or other FFmpeg input and gives out its best video stream one
 * picture at a time. open() builds everything in order: demuxer, stream, decoder, then the packet
 * and frame that are reused for each read. nextVideoFrame() then pulls pictures from the decoder
 * and reads packets only when it asks for more, giving each picture a time in microseconds.
 * interrupt() sets a flag that both FFmpeg's blocking calls and the reading loop look at. The end
 * of the stream and "nothing yet" come back as failures with the codes kEnded and kTryAgain.
 */
#include "media/MediaInput.h"

#include "media/MediaFailure.h"

#include "media/MediaLibrary.h"

namespace glimmet::media {

namespace {

constexpr AVRational kMicroseconds{1, 1000000};

}  // namespace

Result<std::unique_ptr<MediaInput>> MediaInput::open(const MediaSource& source) {
    initializeMedia();
    // A named input format is a capture device; files are probed without one.
    if (!source.format.isEmpty()) registerDevices();
    std::unique_ptr<MediaInput> input(new MediaInput);
    if (auto opened = input->openSource(source); !opened) return opened.failure();
    return input;
}

MediaInput::~MediaInput() = default;

// FFmpeg polls this during blocking calls and gives up with an error once it answers 1. It gets
// the MediaInput as a raw pointer, so the object must outlive the format context.
int MediaInput::shouldInterrupt(void* self) { return static_cast<MediaInput*>(self)->m_interrupted.load() ? 1 : 0; }

void MediaInput::interrupt() { m_interrupted = true; }

// Must succeed before any other method is used, as they reach through m_format and m_stream
// unchecked. A failure part-way leaves the members half set, which is harmless because open() then
// discards the whole object.
Result<void> MediaInput::openSource(const MediaSource& source) {
    const QByteArray url = source.url.toUtf8();
    const AVInputFormat* format = nullptr;
    if (!source.format.isEmpty()) {
        format = av_find_input_format(source.format.toUtf8().constData());
        if (!format)
            return Failure{kMediaDomain, AVERROR_DEMUXER_NOT_FOUND,
                           QStringLiteral("Unknown input format ") + source.format};
    }

    AVFormatContext* context = avformat_alloc_context();
    if (!context) return mediaFailure(AVERROR(ENOMEM), QStringLiteral("Couldn’t open ") + source.url);
    context->interrupt_callback = {&MediaInput::shouldInterrupt, this};
    // A live device must never block the reader forever: it answers "try again" instead.
    if (source.live) context->flags |= AVFMT_FLAG_NONBLOCK;

    Dictionary options;
    for (const auto& [key, value] : source.options) options.set(key.toUtf8().constData(), value.toUtf8().constData());
    // On failure avformat_open_input frees the context itself.
    if (int r = avformat_open_input(&context, url.constData(), format, options.address()); r < 0) {
        return mediaFailure(r, QStringLiteral("Couldn’t open ") + source.url);
    }
    m_format.reset(context);

    // Devices describe their stream on opening; probing them would only hold back the first frames.
    if (!source.live) {
        if (int r = avformat_find_stream_info(context, nullptr); r < 0) {
            return mediaFailure(r, QStringLiteral("Couldn’t read ") + source.url);
        }
    }

    const AVCodec* codec = nullptr;
    // The two -1 ask for no particular stream and no related one. `codec` is filled with a decoder
    // for the stream chosen, and a negative result is itself the FFmpeg error to report.
    m_stream = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (m_stream < 0 || !codec)
        return mediaFailure(m_stream < 0 ? m_stream : AVERROR_DECODER_NOT_FOUND,
                            QStringLiteral("No video in ") + source.url);

    m_decoder.reset(avcodec_alloc_context3(codec));
    if (!m_decoder) return mediaFailure(AVERROR(ENOMEM), QStringLiteral("Couldn’t decode ") + source.url);
    if (int r = avcodec_parameters_to_context(m_decoder.get(), context->streams[m_stream]->codecpar); r < 0) {
        return mediaFailure(r, QStringLiteral("Couldn’t decode ") + source.url);
    }
    m_decoder->pkt_timebase = context->streams[m_stream]->time_base;
    // Frame threads add a frame of delay each, which a live picture can't afford.
    m_decoder->thread_count = source.live ? 1 : 0;
    if (int r = avcodec_open2(m_decoder.get(), codec, nullptr); r < 0) {
        return mediaFailure(r, QStringLiteral("Couldn’t decode ") + source.url);
    }

    m_packet.reset(av_packet_alloc());
    m_frame.reset(av_frame_alloc());
    if (!m_packet || !m_frame) return mediaFailure(AVERROR(ENOMEM), QStringLiteral("Couldn’t decode ") + source.url);
    return {};
}

// The picture's time in microseconds: a timestamp of 180000 in a time base of 1/90000 becomes
// 2000000. Without one, the count of pictures decoded before this one stands in, so at 30 a second
// picture 90 is put at 3000000 and the first at 0. With no rate known either, pictures are spaced
// 33333 microseconds apart, about 30 a second.
std::int64_t MediaInput::frameTime(const AVFrame* frame) {
    const AVStream* stream = m_format->streams[m_stream];
    std::int64_t ts = frame->best_effort_timestamp;
    if (ts == AV_NOPTS_VALUE) ts = frame->pts;
    if (ts != AV_NOPTS_VALUE) return av_rescale_q(ts, stream->time_base, kMicroseconds);
    // Without timestamps, count frames at the nominal rate.
    const AVRational rate = frameRate();
    if (rate.num > 0) return av_rescale_q(m_framesDecoded, av_inv_q(rate), kMicroseconds);
    return m_framesDecoded * 33333;
}

// Each round asks the decoder first and reads a packet only when it answers EAGAIN, because one
// packet may yield no picture or several. Decoder and demuxer keep their state between calls, so
// after kTryAgain the caller can simply call again.
Result<VideoFrame> MediaInput::nextVideoFrame() {
    for (;;) {
        if (m_interrupted) return mediaFailure(AVERROR_EXIT, QStringLiteral("Reading was stopped"));
        int r = avcodec_receive_frame(m_decoder.get(), m_frame.get());
        if (r == 0) {
            // The time is taken before m_framesDecoded goes up, as frameTime() counts from zero.
            VideoFrame frame = VideoFrame::referencing(m_frame.get(), frameTime(m_frame.get()));
            av_frame_unref(m_frame.get());
            ++m_framesDecoded;
            if (frame.isNull()) return mediaFailure(AVERROR(ENOMEM), QStringLiteral("Couldn’t keep a frame"));
            return frame;
        }
        if (r == AVERROR_EOF) return Failure{kMediaDomain, kEnded, errorText(kEnded)};
        if (r != AVERROR(EAGAIN)) return mediaFailure(r, QStringLiteral("Couldn’t decode a frame"));
        // The file has ended and the decoder has nothing more, so this is the end too, and the
        // file isn't read again.
        if (m_draining) return Failure{kMediaDomain, kEnded, errorText(kEnded)};

        r = av_read_frame(m_format.get(), m_packet.get());
        // A live source opened as non-blocking has no packet ready; this is no error of the
        // stream.
        if (r == AVERROR(EAGAIN)) return Failure{kMediaDomain, kTryAgain, errorText(kTryAgain)};
        if (r == AVERROR_EOF) {
            // Let the decoder hand out what it still holds.
            avcodec_send_packet(m_decoder.get(), nullptr);
            m_draining = true;
            continue;
        }
        if (r < 0) return mediaFailure(r, QStringLiteral("Couldn’t read a frame"));
        // The decoder has just asked for input, so it has room for this packet. Packets of other
        // streams, such as sound, are dropped.
        if (m_packet->stream_index == m_stream) {
            r = avcodec_send_packet(m_decoder.get(), m_packet.get());
            av_packet_unref(m_packet.get());
            // A damaged packet costs one picture, not the stream.
            if (r < 0 && r != AVERROR(EAGAIN) && r != AVERROR_INVALIDDATA) {
                return mediaFailure(r, QStringLiteral("Couldn’t decode a frame"));
            }
        } else {
            av_packet_unref(m_packet.get());
        }
    }
}

// The size the stream declares, known before any picture is decoded; a display matrix is not
// applied to it.
QSize MediaInput::videoSize() const {
    const AVCodecParameters* par = m_format->streams[m_stream]->codecpar;
    return {par->width, par->height};
}

// Prefers the average rate, then FFmpeg's guess at the base rate. 0/1 means that neither is known,
// which callers tell by a numerator of 0, as frameTime() does before inverting it.
AVRational MediaInput::frameRate() const {
    const AVStream* stream = m_format->streams[m_stream];
    if (stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0) return stream->avg_frame_rate;
    if (stream->r_frame_rate.num > 0 && stream->r_frame_rate.den > 0) return stream->r_frame_rate;
    return {0, 1};
}

}  // namespace glimmet::media
