/*
 * Turns 16-bit mono samples into floats and encodes them as AAC into one stream of a muxer context
 * that the caller owns. write() gathers samples in m_pending and passes on whole encoder frames;
 * finish() sends the remainder and drains the encoder. Both go through encode(), which hands
 * finished packets straight to the muxer. The context must outlive this object, and finish() has
 * to run before the caller writes the trailer.
 */
#include "media/NarrationEncoder.h"

#include "media/MediaFailure.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace glimmet::media {

Result<std::unique_ptr<NarrationEncoder>> NarrationEncoder::add(AVFormatContext* output, const QString& what) {
    std::unique_ptr<NarrationEncoder> encoder(new NarrationEncoder);
    encoder->m_output = output;
    encoder->m_what = what;
    const AVCodec* codec = avcodec_find_encoder_by_name("aac");
    if (!codec) return mediaFailure(AVERROR_ENCODER_NOT_FOUND, what);
    encoder->m_encoder.reset(avcodec_alloc_context3(codec));
    if (!encoder->m_encoder) return mediaFailure(AVERROR(ENOMEM), what);
    AVCodecContext* enc = encoder->m_encoder.get();
    enc->sample_fmt = AV_SAMPLE_FMT_FLTP;
    enc->sample_rate = kSampleRate;
    enc->bit_rate = kBitRate;
    // One tick is one sample, so a frame's timestamp is simply the number of samples sent before
    // it.
    enc->time_base = {1, kSampleRate};
    av_channel_layout_default(&enc->ch_layout, 1);
    if (output->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (int r = avcodec_open2(enc, codec, nullptr); r < 0) return mediaFailure(r, what);

    encoder->m_stream = avformat_new_stream(output, nullptr);
    if (!encoder->m_stream) return mediaFailure(AVERROR(ENOMEM), what);
    encoder->m_stream->time_base = enc->time_base;
    if (int r = avcodec_parameters_from_context(encoder->m_stream->codecpar, enc); r < 0) return mediaFailure(r, what);

    encoder->m_frame.reset(av_frame_alloc());
    encoder->m_packet.reset(av_packet_alloc());
    if (!encoder->m_frame || !encoder->m_packet) return mediaFailure(AVERROR(ENOMEM), what);
    encoder->m_frame->format = enc->sample_fmt;
    encoder->m_frame->sample_rate = enc->sample_rate;
    // The encoder sets its frame size when it opens, so the one reusable buffer can only be sized
    // now.
    encoder->m_frame->nb_samples = enc->frame_size;
    if (int r = av_channel_layout_copy(&encoder->m_frame->ch_layout, &enc->ch_layout); r < 0)
        return mediaFailure(r, what);
    if (int r = av_frame_get_buffer(encoder->m_frame.get(), 0); r < 0) return mediaFailure(r, what);
    return encoder;
}

Result<void> NarrationEncoder::write(const std::int16_t* samples, int frames) {
    // Dividing by 32768 maps -32768 to exactly -1.0 and keeps 32767 just below 1.0.
    for (int i = 0; i < frames; ++i) m_pending.push_back(float(samples[i]) / 32768.0f);
    // Counts samples as they are handed in, so position() runs ahead of m_nextPts by whatever
    // still waits in m_pending.
    m_given += frames;
    const auto frameSize = size_t(m_encoder->frame_size);
    size_t used = 0;
    // With a frame size of 1024, 2500 waiting samples make two frames, at 0 and 1024; the other
    // 452 stay for the next call, whose first frame starts at 2048.
    while (m_pending.size() - used >= frameSize) {
        // The encoder may still hold a reference to the last frame's buffer; this gives the frame
        // a buffer of its own before new samples overwrite it.
        if (int r = av_frame_make_writable(m_frame.get()); r < 0) return mediaFailure(r, m_what);
        std::copy_n(m_pending.begin() + std::ptrdiff_t(used), frameSize, reinterpret_cast<float*>(m_frame->data[0]));
        m_frame->nb_samples = int(frameSize);
        m_frame->pts = m_nextPts;
        m_nextPts += std::int64_t(frameSize);
        used += frameSize;
        if (auto encoded = encode(m_frame.get()); !encoded) return encoded;
    }
    m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(used));
    return {};
}

Result<void> NarrationEncoder::finish() {
    if (!m_pending.empty()) {
        // The last frame may be short; the encoder marks its true length.
        if (int r = av_frame_make_writable(m_frame.get()); r < 0) return mediaFailure(r, m_what);
        std::copy(m_pending.begin(), m_pending.end(), reinterpret_cast<float*>(m_frame->data[0]));
        // After a successful write() fewer samples than one frame remain, so they fit the buffer.
        m_frame->nb_samples = int(m_pending.size());
        m_frame->pts = m_nextPts;
        m_nextPts += std::int64_t(m_pending.size());
        m_pending.clear();
        if (auto encoded = encode(m_frame.get()); !encoded) return encoded;
    }
    // A null frame tells the encoder that no more input follows, so it gives out the packets it
    // still holds.
    return encode(nullptr);
}

Result<void> NarrationEncoder::encode(const AVFrame* frame) {
    if (int r = avcodec_send_frame(m_encoder.get(), frame); r < 0) return mediaFailure(r, m_what);
    for (;;) {
        const int r = avcodec_receive_packet(m_encoder.get(), m_packet.get());
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return {};
        if (r < 0) return mediaFailure(r, m_what);
        av_packet_rescale_ts(m_packet.get(), m_encoder->time_base, m_stream->time_base);
        m_packet->stream_index = m_stream->index;
        // The muxer takes the packet's data and leaves it blank, so the same packet serves the
        // next round.
        if (int w = av_interleaved_write_frame(m_output, m_packet.get()); w < 0) return mediaFailure(w, m_what);
    }
}

}  // namespace glimmet::media
