// The FFmpeg functions the app calls, each opening its library on the first call (FfmpegLibraries.h).
// Declared by FFmpeg's own headers, so a signature that drifts from them does not compile. A call of
// another FFmpeg function links only once that function has its line here.
#include "media/FfmpegLibraries.h"
#include "platform/LazyLibrary.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/buffer.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libavutil/samplefmt.h>
#include <libavutil/display.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

using glimmet::media::ffmpegLibraries::Library;

// Takes parameters and arguments as one parenthesised group each, so that their commas do not
// split the macro's own arguments. The second group must repeat the names of the first in the same
// order: two swapped names of one type, such as `srcW` and `srcH`, would still compile. A function
// without parameters is written with `(void)` and `()`. The library must be the one that really
// exports the function, which its prefix does not always tell: `av_frame_*` belongs to libavutil,
// but `av_packet_*` to libavcodec. Names are fully qualified because the lines below stand outside
// the namespace.
#define GLIMMET_FFMPEG(library, result, name, parameters, arguments) \
    GLIMMET_FORWARD(glimmet::media::ffmpegLibraries::soname(library), result, name, parameters, arguments)

extern "C" {

// libavutil
GLIMMET_FFMPEG(Library::avutil, AVAudioFifo*, av_audio_fifo_alloc,
               (enum AVSampleFormat sample_fmt, int channels, int nb_samples), (sample_fmt, channels, nb_samples))
GLIMMET_FFMPEG(Library::avutil, int, av_audio_fifo_drain, (AVAudioFifo * af, int nb_samples), (af, nb_samples))
GLIMMET_FFMPEG(Library::avutil, void, av_audio_fifo_free, (AVAudioFifo * af), (af))
GLIMMET_FFMPEG(Library::avutil, int, av_audio_fifo_read, (AVAudioFifo * af, void** data, int nb_samples),
               (af, data, nb_samples))
GLIMMET_FFMPEG(Library::avutil, void, av_audio_fifo_reset, (AVAudioFifo * af), (af))
GLIMMET_FFMPEG(Library::avutil, int, av_audio_fifo_size, (AVAudioFifo * af), (af))
GLIMMET_FFMPEG(Library::avutil, int, av_audio_fifo_write, (AVAudioFifo * af, void** data, int nb_samples),
               (af, data, nb_samples))
GLIMMET_FFMPEG(Library::avutil, AVBufferRef*, av_buffer_pool_get, (AVBufferPool * pool), (pool))
GLIMMET_FFMPEG(Library::avutil, AVBufferPool*, av_buffer_pool_init, (size_t size, AVBufferRef* (*alloc)(size_t size)),
               (size, alloc))
GLIMMET_FFMPEG(Library::avutil, void, av_buffer_pool_uninit, (AVBufferPool * *pool), (pool))
GLIMMET_FFMPEG(Library::avutil, int, av_channel_layout_copy, (AVChannelLayout * dst, const AVChannelLayout* src),
               (dst, src))
GLIMMET_FFMPEG(Library::avutil, void, av_channel_layout_default, (AVChannelLayout * ch_layout, int nb_channels),
               (ch_layout, nb_channels))
GLIMMET_FFMPEG(Library::avutil, void, av_channel_layout_uninit, (AVChannelLayout * channel_layout), (channel_layout))
GLIMMET_FFMPEG(Library::avutil, void, av_dict_free, (AVDictionary * *m), (m))
GLIMMET_FFMPEG(Library::avutil, int, av_dict_set, (AVDictionary * *pm, const char* key, const char* value, int flags),
               (pm, key, value, flags))
GLIMMET_FFMPEG(Library::avutil, double, av_display_rotation_get, (const int32_t matrix[9]), (matrix))
GLIMMET_FFMPEG(Library::avutil, AVFrame*, av_frame_alloc, (void), ())
GLIMMET_FFMPEG(Library::avutil, int, av_frame_apply_cropping, (AVFrame * frame, int flags), (frame, flags))
GLIMMET_FFMPEG(Library::avutil, AVFrame*, av_frame_clone, (const AVFrame* src), (src))
GLIMMET_FFMPEG(Library::avutil, int, av_frame_copy, (AVFrame * dst, const AVFrame* src), (dst, src))
GLIMMET_FFMPEG(Library::avutil, int, av_frame_copy_props, (AVFrame * dst, const AVFrame* src), (dst, src))
GLIMMET_FFMPEG(Library::avutil, void, av_frame_free, (AVFrame * *frame), (frame))
GLIMMET_FFMPEG(Library::avutil, int, av_frame_get_buffer, (AVFrame * frame, int align), (frame, align))
GLIMMET_FFMPEG(Library::avutil, int, av_frame_is_writable, (AVFrame * frame), (frame))
GLIMMET_FFMPEG(Library::avutil, int, av_frame_make_writable, (AVFrame * frame), (frame))
GLIMMET_FFMPEG(Library::avutil, void, av_frame_unref, (AVFrame * frame), (frame))
GLIMMET_FFMPEG(Library::avutil, void, av_free, (void* ptr), (ptr))
GLIMMET_FFMPEG(Library::avutil, void, av_freep, (void* ptr), (ptr))
GLIMMET_FFMPEG(Library::avutil, int, av_get_bytes_per_sample, (enum AVSampleFormat sample_fmt), (sample_fmt))
GLIMMET_FFMPEG(Library::avutil, int, av_image_fill_linesizes, (int linesizes[4], enum AVPixelFormat pix_fmt, int width),
               (linesizes, pix_fmt, width))
GLIMMET_FFMPEG(Library::avutil, int, av_image_fill_plane_sizes,
               (size_t size[4], enum AVPixelFormat pix_fmt, int height, const ptrdiff_t linesizes[4]),
               (size, pix_fmt, height, linesizes))
GLIMMET_FFMPEG(Library::avutil, void, av_log_set_level, (int level), (level))
GLIMMET_FFMPEG(Library::avutil, void*, av_malloc, (size_t size), (size))
GLIMMET_FFMPEG(Library::avutil, int, av_opt_set, (void* obj, const char* name, const char* val, int search_flags),
               (obj, name, val, search_flags))
GLIMMET_FFMPEG(Library::avutil, int, av_opt_set_int, (void* obj, const char* name, int64_t val, int search_flags),
               (obj, name, val, search_flags))
GLIMMET_FFMPEG(Library::avutil, int64_t, av_rescale, (int64_t a, int64_t b, int64_t c), (a, b, c))
GLIMMET_FFMPEG(Library::avutil, int64_t, av_rescale_q, (int64_t a, AVRational bq, AVRational cq), (a, bq, cq))
GLIMMET_FFMPEG(Library::avutil, int64_t, av_rescale_q_rnd,
               (int64_t a, AVRational bq, AVRational cq, enum AVRounding rnd), (a, bq, cq, rnd))
GLIMMET_FFMPEG(Library::avutil, int64_t, av_rescale_rnd, (int64_t a, int64_t b, int64_t c, enum AVRounding rnd),
               (a, b, c, rnd))
GLIMMET_FFMPEG(Library::avutil, int, av_sample_fmt_is_planar, (enum AVSampleFormat sample_fmt), (sample_fmt))
GLIMMET_FFMPEG(Library::avutil, int, av_samples_alloc_array_and_samples,
               (uint8_t * **audio_data, int* linesize, int nb_channels, int nb_samples, enum AVSampleFormat sample_fmt,
                int align),
               (audio_data, linesize, nb_channels, nb_samples, sample_fmt, align))
GLIMMET_FFMPEG(Library::avutil, int, av_samples_set_silence,
               (uint8_t * *audio_data, int offset, int nb_samples, int nb_channels, enum AVSampleFormat sample_fmt),
               (audio_data, offset, nb_samples, nb_channels, sample_fmt))
GLIMMET_FFMPEG(Library::avutil, char*, av_strdup, (const char* s), (s))
GLIMMET_FFMPEG(Library::avutil, int, av_strerror, (int errnum, char* errbuf, size_t errbuf_size),
               (errnum, errbuf, errbuf_size))

// libavcodec
GLIMMET_FFMPEG(Library::avcodec, AVPacket*, av_packet_alloc, (void), ())
GLIMMET_FFMPEG(Library::avcodec, void, av_packet_free, (AVPacket * *pkt), (pkt))
GLIMMET_FFMPEG(Library::avcodec, void, av_packet_move_ref, (AVPacket * dst, AVPacket* src), (dst, src))
GLIMMET_FFMPEG(Library::avcodec, void, av_packet_rescale_ts, (AVPacket * pkt, AVRational tb_src, AVRational tb_dst),
               (pkt, tb_src, tb_dst))
GLIMMET_FFMPEG(Library::avcodec, void, av_packet_unref, (AVPacket * pkt), (pkt))
GLIMMET_FFMPEG(Library::avcodec, AVCodecContext*, avcodec_alloc_context3, (const AVCodec* codec), (codec))
GLIMMET_FFMPEG(Library::avcodec, const AVCodec*, avcodec_find_decoder, (enum AVCodecID id), (id))
GLIMMET_FFMPEG(Library::avcodec, const AVCodec*, avcodec_find_encoder_by_name, (const char* name), (name))
GLIMMET_FFMPEG(Library::avcodec, void, avcodec_flush_buffers, (AVCodecContext * avctx), (avctx))
GLIMMET_FFMPEG(Library::avcodec, void, avcodec_free_context, (AVCodecContext * *avctx), (avctx))
GLIMMET_FFMPEG(Library::avcodec, int, avcodec_open2,
               (AVCodecContext * avctx, const AVCodec* codec, AVDictionary** options), (avctx, codec, options))
GLIMMET_FFMPEG(Library::avcodec, int, avcodec_parameters_copy, (AVCodecParameters * dst, const AVCodecParameters* src),
               (dst, src))
GLIMMET_FFMPEG(Library::avcodec, int, avcodec_parameters_from_context,
               (AVCodecParameters * par, const AVCodecContext* codec), (par, codec))
GLIMMET_FFMPEG(Library::avcodec, int, avcodec_parameters_to_context,
               (AVCodecContext * codec, const AVCodecParameters* par), (codec, par))
GLIMMET_FFMPEG(Library::avcodec, int, avcodec_receive_frame, (AVCodecContext * avctx, AVFrame* frame), (avctx, frame))
GLIMMET_FFMPEG(Library::avcodec, int, avcodec_receive_packet, (AVCodecContext * avctx, AVPacket* avpkt), (avctx, avpkt))
GLIMMET_FFMPEG(Library::avcodec, int, avcodec_send_frame, (AVCodecContext * avctx, const AVFrame* frame),
               (avctx, frame))
GLIMMET_FFMPEG(Library::avcodec, int, avcodec_send_packet, (AVCodecContext * avctx, const AVPacket* avpkt),
               (avctx, avpkt))

// libavformat
GLIMMET_FFMPEG(Library::avformat, int, av_find_best_stream,
               (AVFormatContext * ic, enum AVMediaType type, int wanted_stream_nb, int related_stream,
                const AVCodec** decoder_ret, int flags),
               (ic, type, wanted_stream_nb, related_stream, decoder_ret, flags))
GLIMMET_FFMPEG(Library::avformat, const AVInputFormat*, av_find_input_format, (const char* short_name), (short_name))
GLIMMET_FFMPEG(Library::avformat, int, av_index_search_timestamp, (AVStream * st, int64_t timestamp, int flags),
               (st, timestamp, flags))
GLIMMET_FFMPEG(Library::avformat, int, av_interleaved_write_frame, (AVFormatContext * s, AVPacket* pkt), (s, pkt))
GLIMMET_FFMPEG(Library::avformat, int, av_probe_input_buffer2,
               (AVIOContext * pb, const AVInputFormat** fmt, const char* url, void* logctx, unsigned int offset,
                unsigned int max_probe_size),
               (pb, fmt, url, logctx, offset, max_probe_size))
GLIMMET_FFMPEG(Library::avformat, int, av_read_frame, (AVFormatContext * s, AVPacket* pkt), (s, pkt))
GLIMMET_FFMPEG(Library::avformat, int, av_seek_frame,
               (AVFormatContext * s, int stream_index, int64_t timestamp, int flags),
               (s, stream_index, timestamp, flags))
GLIMMET_FFMPEG(Library::avformat, uint8_t*, av_stream_get_side_data,
               (const AVStream* stream, enum AVPacketSideDataType type, size_t* size), (stream, type, size))
GLIMMET_FFMPEG(Library::avformat, uint8_t*, av_stream_new_side_data,
               (AVStream * stream, enum AVPacketSideDataType type, size_t size), (stream, type, size))
GLIMMET_FFMPEG(Library::avformat, int, av_write_trailer, (AVFormatContext * s), (s))
GLIMMET_FFMPEG(Library::avformat, AVFormatContext*, avformat_alloc_context, (void), ())
GLIMMET_FFMPEG(Library::avformat, int, avformat_alloc_output_context2,
               (AVFormatContext * *ctx, const AVOutputFormat* oformat, const char* format_name, const char* filename),
               (ctx, oformat, format_name, filename))
GLIMMET_FFMPEG(Library::avformat, void, avformat_close_input, (AVFormatContext * *s), (s))
GLIMMET_FFMPEG(Library::avformat, int, avformat_find_stream_info, (AVFormatContext * ic, AVDictionary** options),
               (ic, options))
GLIMMET_FFMPEG(Library::avformat, void, avformat_free_context, (AVFormatContext * s), (s))
GLIMMET_FFMPEG(Library::avformat, const AVIndexEntry*, avformat_index_get_entry, (AVStream * st, int idx), (st, idx))
GLIMMET_FFMPEG(Library::avformat, AVStream*, avformat_new_stream, (AVFormatContext * s, const AVCodec* c), (s, c))
GLIMMET_FFMPEG(Library::avformat, int, avformat_open_input,
               (AVFormatContext * *ps, const char* url, const AVInputFormat* fmt, AVDictionary** options),
               (ps, url, fmt, options))
GLIMMET_FFMPEG(Library::avformat, int, avformat_seek_file,
               (AVFormatContext * s, int stream_index, int64_t min_ts, int64_t ts, int64_t max_ts, int flags),
               (s, stream_index, min_ts, ts, max_ts, flags))
GLIMMET_FFMPEG(Library::avformat, int, avformat_write_header, (AVFormatContext * s, AVDictionary** options),
               (s, options))
GLIMMET_FFMPEG(Library::avformat, AVIOContext*, avio_alloc_context,
               (unsigned char* buffer, int buffer_size, int write_flag, void* opaque,
                int (*read_packet)(void* opaque, uint8_t* buf, int buf_size),
                int (*write_packet)(void* opaque, uint8_t* buf, int buf_size),
                int64_t (*seek)(void* opaque, int64_t offset, int whence)),
               (buffer, buffer_size, write_flag, opaque, read_packet, write_packet, seek))
GLIMMET_FFMPEG(Library::avformat, int, avio_closep, (AVIOContext * *s), (s))
GLIMMET_FFMPEG(Library::avformat, void, avio_context_free, (AVIOContext * *s), (s))
GLIMMET_FFMPEG(Library::avformat, int, avio_open, (AVIOContext * *s, const char* url, int flags), (s, url, flags))

// libswscale
GLIMMET_FFMPEG(Library::swscale, struct SwsContext*, sws_alloc_context, (void), ())
GLIMMET_FFMPEG(Library::swscale, void, sws_freeContext, (struct SwsContext * swsContext), (swsContext))
GLIMMET_FFMPEG(Library::swscale, struct SwsContext*, sws_getCachedContext,
               (struct SwsContext * context, int srcW, int srcH, enum AVPixelFormat srcFormat, int dstW, int dstH,
                enum AVPixelFormat dstFormat, int flags, SwsFilter* srcFilter, SwsFilter* dstFilter,
                const double* param),
               (context, srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, srcFilter, dstFilter, param))
GLIMMET_FFMPEG(Library::swscale, int, sws_scale,
               (struct SwsContext * c, const uint8_t* const srcSlice[], const int srcStride[], int srcSliceY,
                int srcSliceH, uint8_t* const dst[], const int dstStride[]),
               (c, srcSlice, srcStride, srcSliceY, srcSliceH, dst, dstStride))
GLIMMET_FFMPEG(Library::swscale, int, sws_scale_frame, (struct SwsContext * c, AVFrame* dst, const AVFrame* src),
               (c, dst, src))
GLIMMET_FFMPEG(Library::swscale, int, sws_init_context,
               (struct SwsContext * sws_context, SwsFilter* srcFilter, SwsFilter* dstFilter),
               (sws_context, srcFilter, dstFilter))

// libswresample
GLIMMET_FFMPEG(Library::swresample, int, swr_alloc_set_opts2,
               (struct SwrContext * *ps, AVChannelLayout* out_ch_layout, enum AVSampleFormat out_sample_fmt,
                int out_sample_rate, AVChannelLayout* in_ch_layout, enum AVSampleFormat in_sample_fmt,
                int in_sample_rate, int log_offset, void* log_ctx),
               (ps, out_ch_layout, out_sample_fmt, out_sample_rate, in_ch_layout, in_sample_fmt, in_sample_rate,
                log_offset, log_ctx))
GLIMMET_FFMPEG(Library::swresample, int, swr_convert,
               (struct SwrContext * s, uint8_t** out, int out_count, const uint8_t** in, int in_count),
               (s, out, out_count, in, in_count))
GLIMMET_FFMPEG(Library::swresample, void, swr_free, (struct SwrContext * *s), (s))
GLIMMET_FFMPEG(Library::swresample, int, swr_get_out_samples, (struct SwrContext * s, int in_samples), (s, in_samples))
GLIMMET_FFMPEG(Library::swresample, int, swr_init, (struct SwrContext * s), (s))
GLIMMET_FFMPEG(Library::swresample, int, swr_set_matrix, (struct SwrContext * s, const double* matrix, int stride),
               (s, matrix, stride))

// libavfilter
GLIMMET_FFMPEG(Library::avfilter, int, av_buffersink_get_frame, (AVFilterContext * ctx, AVFrame* frame), (ctx, frame))
GLIMMET_FFMPEG(Library::avfilter, int, av_buffersrc_add_frame, (AVFilterContext * ctx, AVFrame* frame), (ctx, frame))
GLIMMET_FFMPEG(Library::avfilter, const AVFilter*, avfilter_get_by_name, (const char* name), (name))
GLIMMET_FFMPEG(Library::avfilter, AVFilterGraph*, avfilter_graph_alloc, (void), ())
GLIMMET_FFMPEG(Library::avfilter, int, avfilter_graph_config, (AVFilterGraph * graphctx, void* log_ctx),
               (graphctx, log_ctx))
GLIMMET_FFMPEG(Library::avfilter, int, avfilter_graph_create_filter,
               (AVFilterContext * *filt_ctx, const AVFilter* filt, const char* name, const char* args, void* opaque,
                AVFilterGraph* graph_ctx),
               (filt_ctx, filt, name, args, opaque, graph_ctx))
GLIMMET_FFMPEG(Library::avfilter, void, avfilter_graph_free, (AVFilterGraph * *graph), (graph))
GLIMMET_FFMPEG(Library::avfilter, int, avfilter_graph_parse_ptr,
               (AVFilterGraph * graph, const char* filters, AVFilterInOut** inputs, AVFilterInOut** outputs,
                void* log_ctx),
               (graph, filters, inputs, outputs, log_ctx))
GLIMMET_FFMPEG(Library::avfilter, AVFilterInOut*, avfilter_inout_alloc, (void), ())
GLIMMET_FFMPEG(Library::avfilter, void, avfilter_inout_free, (AVFilterInOut * *inout), (inout))

// libavdevice
GLIMMET_FFMPEG(Library::avdevice, void, avdevice_register_all, (void), ())

}  // extern "C"
