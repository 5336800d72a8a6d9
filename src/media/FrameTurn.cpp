/*
 * Runs a decoded picture through a small FFmpeg filter graph and hands back the result as a
 * VideoFrame. apply() puts one picture in at the graph's source and takes one out at its sink,
 * calling build() first when there is no graph yet or the picture's size or pixel format has
 * changed. The graph owns both end filters, so m_source and m_sink are good only while m_graph
 * holds that graph.
 */
#include "media/FrameTurn.h"

#include "media/FfmpegPointers.h"
#include "platform/FileErrors.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

namespace glimmet::media {

namespace {

struct InOutDeleter {
    void operator()(AVFilterInOut* io) const { avfilter_inout_free(&io); }
};

}  // namespace

void FrameTurn::GraphDeleter::operator()(AVFilterGraph* graph) const { avfilter_graph_free(&graph); }

FrameTurn::FrameTurn(QString filters) : m_filters(std::move(filters)) {}
FrameTurn::~FrameTurn() = default;

Result<VideoFrame> FrameTurn::apply(const AVFrame* in, std::int64_t timeMicroseconds) {
    if (!m_graph || in->width != m_width || in->height != m_height || in->format != m_format) {
        if (!build(in)) return fileErrors::corruptFile();
    }
    // The buffer source takes over the reference it is given, while `in` stays the caller's, so a
    // second reference goes in.
    FramePtr copy(av_frame_clone(in));
    if (!copy || av_buffersrc_add_frame(m_source, copy.get()) < 0) return fileErrors::corruptFile();
    FramePtr out(av_frame_alloc());
    if (!out || av_buffersink_get_frame(m_sink, out.get()) < 0) return fileErrors::corruptFile();
    VideoFrame frame = VideoFrame::referencing(out.get(), timeMicroseconds);
    if (frame.isNull()) return fileErrors::corruptFile();
    return frame;
}

bool FrameTurn::build(const AVFrame* in) {
    m_graph.reset(avfilter_graph_alloc());
    if (!m_graph) return false;
    m_graph->nb_threads = 1;
    // The time base is only nominal here, as the picture's time goes round the graph, from
    // apply()'s argument straight into the VideoFrame.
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
    // Seen from the filter string: the source's output feeds its open input "in", and its open
    // output "out" feeds the sink.
    outputs->name = av_strdup("in");
    outputs->filter_ctx = m_source;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = m_sink;
    // Parsing takes over both lists and leaves in the pointers what stayed unlinked, which is
    // freed whether or not it succeeded.
    AVFilterInOut* ins = inputs.release();
    AVFilterInOut* outs = outputs.release();
    const int parsed = avfilter_graph_parse_ptr(m_graph.get(), m_filters.toUtf8().constData(), &ins, &outs, nullptr);
    avfilter_inout_free(&ins);
    avfilter_inout_free(&outs);
    if (parsed < 0 || avfilter_graph_config(m_graph.get(), nullptr) < 0) return false;
    m_width = in->width;
    m_height = in->height;
    m_format = in->format;
    return true;
}

}  // namespace glimmet::media
