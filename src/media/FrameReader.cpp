#include "media/FrameReader.h"

#include "media/MediaFile.h"
#include "platform/FileErrors.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

namespace glimmet::media {

namespace {

constexpr AVRational kMicroseconds{1, 1000000};

struct GraphDeleter {
    void operator()(AVFilterGraph* g) const { avfilter_graph_free(&g); }
};
struct InOutDeleter {
    void operator()(AVFilterInOut* io) const { avfilter_inout_free(&io); }
};

}  // namespace

// Turns pictures through FFmpeg's own transpose and flip filters; made for the first picture's
// geometry and made again when it changes.
class FrameReader::Turn {
public:
    explicit Turn(QString filters) : m_filters(std::move(filters)) {}

    Result<VideoFrame> apply(const AVFrame* in, std::int64_t timeMicroseconds) {
        if (!m_graph || in->width != m_width || in->height != m_height || in->format != m_format) {
            if (!build(in)) return fileErrors::corruptFile();
        }
        FramePtr copy(av_frame_clone(in));
        if (!copy || av_buffersrc_add_frame(m_source, copy.get()) < 0) return fileErrors::corruptFile();
        FramePtr out(av_frame_alloc());
        if (!out || av_buffersink_get_frame(m_sink, out.get()) < 0) return fileErrors::corruptFile();
        VideoFrame frame = VideoFrame::referencing(out.get(), timeMicroseconds);
        if (frame.isNull()) return fileErrors::corruptFile();
        return frame;
    }

private:
    bool build(const AVFrame* in) {
        m_graph.reset(avfilter_graph_alloc());
        if (!m_graph) return false;
        m_graph->nb_threads = 1;
        const QByteArray args = QStringLiteral("video_size=%1x%2:pix_fmt=%3:time_base=1/1000000:pixel_aspect=1/1")
                                    .arg(in->width)
                                    .arg(in->height)
                                    .arg(in->format)
                                    .toUtf8();
        if (avfilter_graph_create_filter(&m_source, avfilter_get_by_name("buffer"), "in", args.constData(), nullptr,
                                         m_graph.get()) < 0)
            return false;
        if (avfilter_graph_create_filter(&m_sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                         m_graph.get()) < 0)
            return false;
        std::unique_ptr<AVFilterInOut, InOutDeleter> outputs(avfilter_inout_alloc());
        std::unique_ptr<AVFilterInOut, InOutDeleter> inputs(avfilter_inout_alloc());
        if (!outputs || !inputs) return false;
        outputs->name = av_strdup("in");
        outputs->filter_ctx = m_source;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = m_sink;
        AVFilterInOut* ins = inputs.release();
        AVFilterInOut* outs = outputs.release();
        const int parsed =
            avfilter_graph_parse_ptr(m_graph.get(), m_filters.toUtf8().constData(), &ins, &outs, nullptr);
        avfilter_inout_free(&ins);
        avfilter_inout_free(&outs);
        if (parsed < 0 || avfilter_graph_config(m_graph.get(), nullptr) < 0) return false;
        m_width = in->width;
        m_height = in->height;
        m_format = in->format;
        return true;
    }

    QString m_filters;
    std::unique_ptr<AVFilterGraph, GraphDeleter> m_graph;
    AVFilterContext* m_source = nullptr;
    AVFilterContext* m_sink = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_format = -1;
};

FrameReader::FrameReader() = default;
FrameReader::~FrameReader() = default;

Result<std::unique_ptr<FrameReader>> FrameReader::open(const QString& path, const CancelToken& cancel) {
    auto file = MediaFile::open(path, cancel);
    if (!file) return file.failure();
    std::unique_ptr<FrameReader> reader(new FrameReader);
    reader->m_file = std::move(file.value());
    reader->m_stream = reader->m_file->firstStream(AVMEDIA_TYPE_VIDEO);
    if (reader->m_stream < 0) return fileErrors::corruptFile();
    reader->m_track = VideoTrack::of(reader->m_file->stream(reader->m_stream));
    auto decoder = reader->m_file->openDecoder(reader->m_stream);
    if (!decoder) return decoder.failure();
    reader->m_decoder = std::move(decoder.value());
    reader->m_packet.reset(av_packet_alloc());
    reader->m_frame.reset(av_frame_alloc());
    if (!reader->m_packet || !reader->m_frame) return fileErrors::corruptFile();
    if (!reader->m_track.turn.isEmpty()) reader->m_turn = std::make_unique<Turn>(reader->m_track.turn);
    return reader;
}

bool FrameReader::keyframeBetween(MediaTime after, MediaTime time) const {
    AVStream* stream = m_file->stream(m_stream);
    const int index = av_index_search_timestamp(stream, time.timestamp(stream->time_base), AVSEEK_FLAG_BACKWARD);
    if (index < 0) return false;
    const AVIndexEntry* entry = avformat_index_get_entry(stream, index);
    // Index times are decode times, never later than the picture's own: a keyframe after `after`
    // by its decode time is after it by presentation time too.
    return entry && MediaTime::fromTimestamp(entry->timestamp, stream->time_base) > after;
}

Result<void> FrameReader::seek(MediaTime time) {
    AVStream* stream = m_file->stream(m_stream);
    if (av_seek_frame(m_file->context(), m_stream, time.timestamp(stream->time_base), AVSEEK_FLAG_BACKWARD) < 0) {
        // Some files only seek by bytes from their start; rewinding there always works.
        if (avformat_seek_file(m_file->context(), m_stream, INT64_MIN, INT64_MIN, INT64_MIN, 0) < 0)
            return m_file->failure();
    }
    avcodec_flush_buffers(m_decoder.get());
    m_current.reset();
    m_next.reset();
    m_draining = false;
    m_ended = false;
    return {};
}

Result<std::optional<FrameReader::Decoded>> FrameReader::decodeNext() {
    AVStream* stream = m_file->stream(m_stream);
    for (;;) {
        if (m_file->isCancelled()) return fileErrors::cancelled();
        int r = avcodec_receive_frame(m_decoder.get(), m_frame.get());
        if (r == 0) {
            std::int64_t ts = m_frame->best_effort_timestamp;
            if (ts == AV_NOPTS_VALUE) ts = m_frame->pts;
            // A frame without a time follows the one before it.
            const MediaTime time = ts != AV_NOPTS_VALUE ? MediaTime::fromTimestamp(ts, stream->time_base)
                                   : m_next             ? m_next->time + MediaTime{1}
                                   : m_current          ? m_current->time + MediaTime{1}
                                                        : m_track.start;
            const std::int64_t micros = av_rescale_q(time.ticks, MediaTime::kTimeBase, kMicroseconds);
            Result<VideoFrame> frame =
                m_turn ? m_turn->apply(m_frame.get(), micros) : VideoFrame::referencing(m_frame.get(), micros);
            av_frame_unref(m_frame.get());
            if (!frame) return frame.failure();
            if (frame->isNull()) return fileErrors::corruptFile();
            return std::optional<Decoded>(Decoded{time, *frame});
        }
        if (r == AVERROR_EOF) return std::optional<Decoded>();
        if (r != AVERROR(EAGAIN)) return m_file->failure();
        if (m_draining) return std::optional<Decoded>();
        auto fed = m_file->feed(m_decoder.get(), m_stream, m_packet.get());
        if (!fed) return fed.failure();
        m_draining = !*fed;
    }
}

Result<VideoFrame> FrameReader::frameAt(MediaTime time) {
    if (m_file->isCancelled()) return fileErrors::cancelled();
    const bool behind = m_current && time < m_current->time;
    const MediaTime reached = m_next ? m_next->time : m_current ? m_current->time : MediaTime{INT64_MIN};
    if (behind || ((m_current || m_next) && time > reached && keyframeBetween(reached, time))) {
        if (auto sought = seek(time); !sought) return sought.failure();
    }
    for (;;) {
        if (m_next && m_next->time <= time) {
            m_current = std::move(m_next);
            m_next.reset();
        }
        if (m_next || m_ended) break;
        auto decoded = decodeNext();
        if (!decoded) return decoded.failure();
        if (!decoded->has_value()) {
            m_ended = true;
            break;
        }
        m_next = std::move(*decoded.value());
    }
    // Before the first picture the first one shows; past the last the last one stays.
    if (m_current) return m_current->frame;
    if (m_next) return m_next->frame;
    return fileErrors::corruptFile();
}

}  // namespace glimmet::media
