/*
 * Encodes pictures with libx264 into an MP4 file, with an optional narration track beside them.
 * create() sets up the encoder, the streams and the header together, so a writer that callers get
 * is ready for frames. Each picture goes through writeFrame(), which checks it and records its
 * time. The packets that come out wait in m_held until a later picture's time settles how long
 * they last, then go to the muxer. Narration has its own encoder but shares the muxer context.
 * finish() must come last: it drains both encoders before it writes the trailer and closes the
 * file.
 */
#include "media/MovieWriter.h"

#include "media/MediaFailure.h"
#include "media/MediaLibrary.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <algorithm>

namespace glimmet::media {

namespace {

constexpr AVRational kMicroseconds{1, 1000000};
// One base for the encoder, the stream and the frame times. A picture at 30 a second lasts exactly
// 3000 ticks and one at 60 exactly 1500, where whole microseconds would round both.
constexpr AVRational kVideoTimeBase{1, 90000};

}  // namespace

Result<std::unique_ptr<MovieWriter>> MovieWriter::create(const QString& path, const VideoEncoding& video,
                                                         bool withNarration) {
    initializeMedia();
    std::unique_ptr<MovieWriter> writer(new MovieWriter);
    writer->m_path = path;
    writer->m_video = video;
    if (auto opened = writer->open(withNarration); !opened) return opened.failure();
    return writer;
}

// Members go in reverse order of declaration, so the narration encoder, which points into the
// output context, is destroyed before that context. No trailer is written here.
MovieWriter::~MovieWriter() = default;

Result<void> MovieWriter::open(bool withNarration) {
    const QString what = QStringLiteral("Couldn’t write ") + m_path;
    // Pixel formats with 4:2:0 chroma store colour at half the width and height, so both sides
    // must be even: 1080 passes, 1079 is refused.
    if (m_video.width < 2 || m_video.height < 2 || m_video.width % 2 || m_video.height % 2) {
        return mediaFailure(AVERROR(EINVAL), what);
    }
    const QByteArray path = m_path.toUtf8();
    AVFormatContext* context = nullptr;
    if (int r = avformat_alloc_output_context2(&context, nullptr, "mp4", path.constData()); r < 0) {
        return mediaFailure(r, what);
    }
    m_output.reset(context);

    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) return mediaFailure(AVERROR_ENCODER_NOT_FOUND, what);
    m_encoder.reset(avcodec_alloc_context3(codec));
    if (!m_encoder) return mediaFailure(AVERROR(ENOMEM), what);
    AVCodecContext* enc = m_encoder.get();
    enc->width = m_video.width;
    enc->height = m_video.height;
    enc->pix_fmt = m_video.pixelFormat;
    enc->time_base = kVideoTimeBase;
    // Pictures may come at uneven times. This rate guides the encoder and gives writeHeld() the
    // length of a last picture that has no end time.
    enc->framerate = {m_video.frameRateHint > 0 ? m_video.frameRateHint : 30, 1};
    enc->bit_rate = m_video.bitRate;
    enc->sample_aspect_ratio = {1, 1};
    enc->thread_count = m_video.threads;
    // MP4 keeps the codec's parameter sets in the track description, not in the packets. The flag
    // has to be set before the encoder opens, so that the parameters copied to the stream below
    // include them.
    if (m_output->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(enc->priv_data, "preset", m_video.preset.toUtf8().constData(), 0);
    av_opt_set(enc->priv_data, "profile", m_video.profile.toUtf8().constData(), 0);
    // A negative count leaves the encoder's own default, while 0 really turns B-frames off.
    if (m_video.bFrames >= 0) enc->max_b_frames = m_video.bFrames;
    if (m_video.lookahead >= 0) av_opt_set_int(enc->priv_data, "rc-lookahead", m_video.lookahead, 0);
    if (int r = avcodec_open2(enc, codec, nullptr); r < 0) return mediaFailure(r, what);

    m_stream = avformat_new_stream(context, nullptr);
    if (!m_stream) return mediaFailure(AVERROR(ENOMEM), what);
    m_stream->time_base = kVideoTimeBase;
    if (int r = avcodec_parameters_from_context(m_stream->codecpar, enc); r < 0) return mediaFailure(r, what);
    if (withNarration) {
        auto narration = NarrationEncoder::add(context, what);
        if (!narration) return narration.failure();
        m_narration = std::move(narration.value());
    }

    // Opening for writing empties an existing file, so it waits until the encoder and streams are
    // ready: a failure before this point leaves the old file as it was.
    if (int r = avio_open(&context->pb, path.constData(), AVIO_FLAG_WRITE); r < 0) return mediaFailure(r, what);
    Dictionary options;
    options.set("movflags", "+faststart");
    // The movie's own clock ticks as the track's does, so its length is exact, not rounded to ms.
    options.set("movie_timescale", "90000");
    // The muxer may change a stream's time base here, which is why writeHeld() rescales packets.
    // All streams must exist by now.
    if (int r = avformat_write_header(context, options.address()); r < 0) return mediaFailure(r, what);

    m_packet.reset(av_packet_alloc());
    if (!m_packet) return mediaFailure(AVERROR(ENOMEM), what);
    return {};
}

Result<void> MovieWriter::writeVideo(const VideoFrame& frame, std::int64_t timeMicroseconds) {
    // Rounds to the nearest tick of about 11 µs: 33333 µs becomes 3000. Times of 0 and 5 µs both
    // become 0, and writeFrame() then refuses the second.
    return writeFrame(frame, av_rescale_q(timeMicroseconds, kMicroseconds, kVideoTimeBase));
}

Result<void> MovieWriter::writeVideo(const VideoFrame& frame, MediaTime time) {
    return writeFrame(frame, time.timestamp(kVideoTimeBase));
}

Result<void> MovieWriter::writeFrame(const VideoFrame& frame, std::int64_t pts) {
    const QString what = QStringLiteral("Couldn’t write ") + m_path;
    if (m_finished || frame.isNull()) return mediaFailure(AVERROR(EINVAL), what);
    if (frame.width() != m_video.width || frame.height() != m_video.height || frame.format() != m_video.pixelFormat) {
        return mediaFailure(AVERROR(EINVAL), what);
    }
    // Strictly rising times keep m_frameTimes sorted for the search in writeHeld() and every
    // duration above zero.
    if (m_lastTime && pts <= *m_lastTime) return mediaFailure(AVERROR(EINVAL), what);

    // The encoder takes its own reference; the shared pixels are never written.
    FramePtr input(av_frame_clone(frame.raw()));
    if (!input) return mediaFailure(AVERROR(ENOMEM), what);
    input->pts = pts;
    // A picture that was decoded from a video may still carry its old type, which libx264 would
    // take as an order; this leaves the choice to the encoder.
    input->pict_type = AV_PICTURE_TYPE_NONE;
    if (int r = avcodec_send_frame(m_encoder.get(), input.get()); r < 0) return mediaFailure(r, what);
    // Recorded only once the encoder has accepted the frame, so a refused one leaves no time
    // behind that would stretch or cut a neighbour's duration.
    m_lastTime = pts;
    m_frameTimes.push_back(pts);
    ++m_framesWritten;
    return drainPackets();
}

Result<void> MovieWriter::drainPackets(std::optional<std::int64_t> end) {
    const QString what = QStringLiteral("Couldn’t write ") + m_path;
    for (;;) {
        int r = avcodec_receive_packet(m_encoder.get(), m_packet.get());
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) break;
        if (r < 0) return mediaFailure(r, what);
        PacketPtr packet(av_packet_alloc());
        if (!packet) return mediaFailure(AVERROR(ENOMEM), what);
        // Moving the contents leaves m_packet blank for the next receive, while the held packet
        // keeps its data across calls.
        av_packet_move_ref(packet.get(), m_packet.get());
        m_held.push_back(std::move(packet));
    }
    return writeHeld(end);
}

Result<void> MovieWriter::writeHeld(std::optional<std::int64_t> end) {
    const QString what = QStringLiteral("Couldn’t write ") + m_path;
    const std::int64_t nominal = av_rescale_q(1, av_inv_q(m_encoder->framerate), m_encoder->time_base);
    while (!m_held.empty()) {
        AVPacket* packet = m_held.front().get();
        // With B-frames, packets come in decoding order, so the following picture is looked up by
        // time and not taken from the next packet. For times 0, 3000 and 6000, the packet at 3000
        // lasts 3000 ticks; the one at 6000 waits, and holds back those behind it so that their
        // order stays.
        const auto next = std::upper_bound(m_frameTimes.begin(), m_frameTimes.end(), packet->pts);
        if (next != m_frameTimes.end())
            packet->duration = *next - packet->pts;
        else if (!m_finished)
            return {};
        else
            packet->duration = end ? *end - packet->pts : nominal;
        av_packet_rescale_ts(packet, m_encoder->time_base, m_stream->time_base);
        packet->stream_index = m_stream->index;
        const int r = av_interleaved_write_frame(m_output.get(), packet);
        // The muxer has taken over the packet's data whether or not the write succeeded, so the
        // emptied packet is dropped before the result is checked.
        m_held.pop_front();
        if (r < 0) return mediaFailure(r, what);
    }
    return {};
}

Result<void> MovieWriter::writeAudio(const std::int16_t* samples, int frames) {
    if (m_finished || !m_narration) return mediaFailure(AVERROR(EINVAL), QStringLiteral("Couldn’t write ") + m_path);
    return m_narration->write(samples, frames);
}

MediaTime MovieWriter::audioPosition() const { return m_narration ? m_narration->position() : MediaTime{}; }

Result<void> MovieWriter::finish(std::optional<MediaTime> end) {
    const QString what = QStringLiteral("Couldn’t write ") + m_path;
    if (m_finished) return mediaFailure(AVERROR(EINVAL), what);
    std::optional<std::int64_t> endPts;
    if (end) {
        endPts = end->timestamp(kVideoTimeBase);
        // Checked before anything changes, so after a refused end time the writer still takes
        // frames or another finish().
        if (m_lastTime && *endPts <= *m_lastTime) return mediaFailure(AVERROR(EINVAL), what);
    }
    // Set before draining, because writeHeld() would otherwise keep waiting for a picture after
    // the last one. A finish() that fails from here on can't be repeated.
    m_finished = true;
    if (int r = avcodec_send_frame(m_encoder.get(), nullptr); r < 0) return mediaFailure(r, what);
    if (auto drained = drainPackets(endPts); !drained) return drained;
    if (m_narration) {
        if (auto flushed = m_narration->finish(); !flushed) return flushed;
    }
    if (int r = av_write_trailer(m_output.get()); r < 0) return mediaFailure(r, what);
    // Closing flushes the last bytes; a full disk shows up here.
    if (int r = avio_closep(&m_output->pb); r < 0) return mediaFailure(r, what);
    return {};
}

}  // namespace glimmet::media
