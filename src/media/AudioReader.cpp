/*
 * Decodes a file's first sound stream and hands it out in a chosen rate, channel count and sample
 * format. read() has fill() pull frames from the decoder; queueConverted() resamples them piece by
 * piece into a queue, from which read() takes its block. seek() jumps to a point at or before the
 * target and clears everything on the way. The first frame decoded afterwards goes through land(),
 * which works out how much to drop, or how much silence to add, to start at the frame asked for.
 * Positions count output frames.
 */
#include "media/AudioReader.h"

#include "media/MediaFile.h"
#include "platform/FileErrors.h"

#include <vector>

namespace glimmet::media {

namespace {

// The output one piece of a decoded frame is converted into at a time.
constexpr std::int64_t kPieceFrames = 4096;

// The samples of all planes lie in one block at planes[0], and the pointer array is a second one.
// Both pointers end up null, so a later call does nothing.
void freeSamples(std::uint8_t**& planes) {
    if (!planes) return;
    av_freep(&planes[0]);
    av_freep(&planes);
}

// Makes room for `frames` frames, keeping the old block when it is big enough.
bool reserve(std::uint8_t**& planes, int& capacity, int frames, const AudioFormat& format) {
    // A bigger block replaces the old one without copying, so the contents are lost. Capacity is 0
    // in between, so a failed allocation leaves no stale size.
    if (planes && capacity >= frames) return true;
    freeSamples(planes);
    capacity = 0;
    // At least one frame, as FFmpeg refuses to allocate none and queueConverted may ask for 0.
    if (av_samples_alloc_array_and_samples(&planes, nullptr, format.channels, std::max(frames, 1), format.sampleFormat,
                                           0) < 0)
        return false;
    capacity = std::max(frames, 1);
    return true;
}

}  // namespace

AudioReader::AudioReader() = default;

AudioReader::~AudioReader() {
    swr_free(&m_resampler);
    if (m_queue) av_audio_fifo_free(m_queue);
    freeSamples(m_block);
    freeSamples(m_converted);
}

Result<std::unique_ptr<AudioReader>> AudioReader::open(const QString& path, const AudioFormat& format,
                                                       const CancelToken& cancel) {
    auto file = MediaFile::open(path, cancel);
    if (!file) return file.failure();
    std::unique_ptr<AudioReader> reader(new AudioReader);
    reader->m_file = std::move(file.value());
    reader->m_stream = reader->m_file->firstStream(AVMEDIA_TYPE_AUDIO);
    if (reader->m_stream < 0) return fileErrors::corruptFile();
    // One thread: sound decodes far faster than it plays, and readers run several at a time.
    auto decoder = reader->m_file->openDecoder(reader->m_stream, 1);
    if (!decoder) return decoder.failure();
    reader->m_decoder = std::move(decoder.value());
    const AVCodecContext* dec = reader->m_decoder.get();
    // Checked before use: the file's rate may become the output rate, which later divides, and the
    // channel count sets the mixing weights.
    if (dec->sample_rate < kLowestSampleRate || dec->sample_rate > kHighestSampleRate ||
        dec->ch_layout.nb_channels <= 0)
        return fileErrors::corruptFile();

    reader->m_format = format;
    // A rate or channel count of 0 or less in the format means the file's own.
    if (reader->m_format.sampleRate <= 0) reader->m_format.sampleRate = dec->sample_rate;
    if (reader->m_format.channels <= 0) reader->m_format.channels = dec->ch_layout.nb_channels;

    const AVStream* stream = reader->m_file->stream(reader->m_stream);
    // The stream's own length comes first; the container's covers its other streams as well. With
    // neither, the duration keeps its initial value.
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
        reader->m_duration = MediaTime::fromTimestamp(stream->duration, stream->time_base);
    } else if (reader->m_file->context()->duration > 0) {
        reader->m_duration = MediaTime::fromTimestamp(reader->m_file->context()->duration, AVRational{1, AV_TIME_BASE});
    }

    reader->m_packet.reset(av_packet_alloc());
    reader->m_frame.reset(av_frame_alloc());
    // Only a starting size: the queue grows as it is written to.
    reader->m_queue = av_audio_fifo_alloc(reader->m_format.sampleFormat, reader->m_format.channels, 4096);
    if (!reader->m_packet || !reader->m_frame || !reader->m_queue) return fileErrors::corruptFile();
    if (auto set = reader->setUpResampler(); !set) return set.failure();
    return reader;
}

// Tries the header alone first, which is quick, and opens a full reader only when that gives no
// usable length. The header's answer counts only if the rate and channels pass the same bounds as
// in open() and a decoder exists. The inner block closes the first file before the second is
// opened.
Result<MediaTime> AudioReader::length(const QString& path, const CancelToken& cancel) {
    {
        auto file = MediaFile::open(path, cancel, MediaFile::Probe::headerOnly);
        if (!file) return file.failure();
        const int index = file.value()->firstStream(AVMEDIA_TYPE_AUDIO);
        if (index >= 0) {
            const AVStream* stream = file.value()->stream(index);
            const AVCodecParameters* parameters = stream->codecpar;
            if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0 &&
                parameters->sample_rate >= kLowestSampleRate && parameters->sample_rate <= kHighestSampleRate &&
                parameters->ch_layout.nb_channels > 0 && avcodec_find_decoder(parameters->codec_id))
                return MediaTime::fromTimestamp(stream->duration, stream->time_base);
        }
    }
    auto reader = open(path, AudioFormat{}, cancel);
    if (!reader) return reader.failure();
    return reader.value()->duration();
}

// Needs the decoder and the output format in place. seek() calls it too, since a new resampler
// holds no samples from before the jump.
Result<void> AudioReader::setUpResampler() {
    swr_free(&m_resampler);
    const AVCodecContext* dec = m_decoder.get();
    AVChannelLayout in{};
    // A file may give a channel count without saying which channels they are; the usual layout for
    // that count is then assumed.
    if (dec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&in, dec->ch_layout.nb_channels);
    else if (av_channel_layout_copy(&in, &dec->ch_layout) < 0)
        return fileErrors::corruptFile();
    AVChannelLayout out{};
    av_channel_layout_default(&out, m_format.channels);
    const int set = swr_alloc_set_opts2(&m_resampler, &out, m_format.sampleFormat, m_format.sampleRate, &in,
                                        dec->sample_fmt, dec->sample_rate, 0, nullptr);
    // Read before the layout is cleared below.
    const int inChannels = in.nb_channels;
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    if (set < 0) return fileErrors::corruptFile();
    // Made mono, a voice keeps its level: the channels are averaged, not summed at -3 dB each.
    if (m_format.channels == 1 && inChannels > 1) {
        // One output row with a weight per input channel: for stereo, 0.5 each, so 8000 and 4000
        // give 6000. It has to be set before swr_init.
        std::vector<double> matrix(size_t(inChannels), 1.0 / inChannels);
        if (swr_set_matrix(m_resampler, matrix.data(), inChannels) < 0) return fileErrors::corruptFile();
    }
    if (swr_init(m_resampler) < 0) return fileErrors::corruptFile();
    return {};
}

// Places the first frame after a seek. With 48000 asked for, a frame that begins at 47000 leaves
// 1000 to skip; one that begins at 48200 puts 200 frames of silence in front. Timestamps count
// from the stream's start time, and a frame without one is taken as the stream's beginning.
Result<void> AudioReader::land(const AVFrame* frame) {
    m_skipFromFirstFrame = false;
    const AVStream* stream = m_file->stream(m_stream);
    std::int64_t ts = frame->best_effort_timestamp;
    if (ts == AV_NOPTS_VALUE) ts = frame->pts;
    const std::int64_t origin = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    const std::int64_t landed =
        ts == AV_NOPTS_VALUE ? 0 : av_rescale_q(ts - origin, stream->time_base, AVRational{1, m_format.sampleRate});
    m_skip = m_position - landed;
    // A seek that lands past the frame asked for is made up with silence.
    if (m_skip < 0) {
        // At most one second of silence, which bounds the block. It enters the queue before the
        // frame itself is converted.
        const int gap = int(std::min<std::int64_t>(-m_skip, m_format.sampleRate));
        if (!reserve(m_converted, m_convertedFrames, gap, m_format)) return fileErrors::corruptFile();
        av_samples_set_silence(m_converted, 0, gap, m_format.channels, m_format.sampleFormat);
        if (av_audio_fifo_write(m_queue, reinterpret_cast<void**>(m_converted), gap) < gap)
            return fileErrors::corruptFile();
        m_skip = 0;
    }
    return {};
}

// Converts one piece of the pending frame, or with `flush` what the resampler still holds, which
// it gives up when handed no input.
Result<void> AudioReader::queueConverted(bool flush) {
    const std::uint8_t* const* in = nullptr;
    std::vector<const std::uint8_t*> planes;
    int inFrames = 0;
    if (!flush) {
        const AVFrame* frame = m_frame.get();
        const auto format = AVSampleFormat(frame->format);
        const int channels = frame->ch_layout.nb_channels;
        // About a block of output per piece, whatever the rates.
        const std::int64_t piece =
            std::max<std::int64_t>(1, av_rescale(kPieceFrames, m_decoder->sample_rate, m_format.sampleRate));
        // From 44100 to 48000 Hz a piece is 3763 input frames; the last piece is whatever is left.
        // A very long decoded frame thus never needs an equally long output block.
        inFrames = int(std::min<std::int64_t>(piece, frame->nb_samples - m_pendingOffset));
        const int bytes = av_get_bytes_per_sample(format);
        // Planar sound has a pointer per channel, interleaved sound one for all. At offset 100
        // with two 16-bit channels that is 200 bytes into each plane, or 400 into the single one.
        if (av_sample_fmt_is_planar(format)) {
            for (int c = 0; c < channels; ++c) planes.push_back(frame->extended_data[c] + m_pendingOffset * bytes);
        } else {
            planes.push_back(frame->extended_data[0] + std::int64_t(m_pendingOffset) * bytes * channels);
        }
        in = planes.data();
        m_pendingOffset += inFrames;
        if (m_pendingOffset >= frame->nb_samples) {
            m_pending = false;
            m_pendingOffset = 0;
        }
    }
    // An upper bound that includes samples the resampler kept from earlier calls; swr_convert
    // gives the true count.
    const int outFrames = swr_get_out_samples(m_resampler, inFrames);
    if (outFrames < 0) return fileErrors::corruptFile();
    // Input is passed on even if no output is due, so the resampler keeps it for the next call.
    if (outFrames > 0 || inFrames > 0) {
        if (!reserve(m_converted, m_convertedFrames, outFrames, m_format)) return fileErrors::corruptFile();
        const int converted =
            swr_convert(m_resampler, m_converted, outFrames, const_cast<const std::uint8_t**>(in), inFrames);
        if (converted < 0) return fileErrors::corruptFile();
        if (converted > 0 && av_audio_fifo_write(m_queue, reinterpret_cast<void**>(m_converted), converted) < converted)
            return fileErrors::corruptFile();
    }
    if (!m_pending) av_frame_unref(m_frame.get());
    // While there is something to skip, all that is queued lies before the target. With 1000 to
    // skip and 400 queued, the queue is emptied and 600 remain.
    if (m_skip > 0) {
        const int drop = int(std::min<std::int64_t>(m_skip, av_audio_fifo_size(m_queue)));
        av_audio_fifo_drain(m_queue, drop);
        m_skip -= drop;
    }
    return {};
}

Result<void> AudioReader::fill(int frames) {
    // Goes on while frames are still to be skipped. Cancellation is checked every round, so a long
    // skip can be stopped.
    while ((av_audio_fifo_size(m_queue) < frames || m_skip > 0) && !m_ended) {
        if (m_file->isCancelled()) return fileErrors::cancelled();
        // A pending frame is used up first, because avcodec_receive_frame overwrites m_frame.
        if (m_pending) {
            if (auto queued = queueConverted(false); !queued) return queued;
            continue;
        }
        int r = avcodec_receive_frame(m_decoder.get(), m_frame.get());
        if (r == 0) {
            if (m_frame->nb_samples <= 0) {
                av_frame_unref(m_frame.get());
                continue;
            }
            if (m_skipFromFirstFrame) {
                if (auto landed = land(m_frame.get()); !landed) return landed;
            }
            m_pending = true;
            m_pendingOffset = 0;
            continue;
        }
        // No more frames will come, so the resampler's remainder is queued. The queue may still be
        // short of `frames`; read() then gives fewer, and in the end 0.
        if (r == AVERROR_EOF || (r == AVERROR(EAGAIN) && m_draining)) {
            m_ended = true;
            if (auto queued = queueConverted(true); !queued) return queued;
            break;
        }
        if (r != AVERROR(EAGAIN)) return m_file->failure();
        auto fed = m_file->feed(m_decoder.get(), m_stream, m_packet.get());
        if (!fed) return fed.failure();
        // Once feed() has nothing more to give, the decoder asking for input again counts as the
        // end.
        m_draining = !*fed;
    }
    return {};
}

Result<int> AudioReader::read(int frames) {
    if (frames <= 0) return 0;
    if (m_file->isCancelled()) return fileErrors::cancelled();
    if (auto filled = fill(frames); !filled) return filled.failure();
    // The block is used again, so its samples hold only until the next read.
    if (!reserve(m_block, m_blockFrames, frames, m_format)) return fileErrors::corruptFile();
    const int n = av_audio_fifo_read(m_queue, reinterpret_cast<void**>(m_block), frames);
    if (n < 0) return fileErrors::corruptFile();
    m_position += n;
    return n;
}

// Nothing is decoded here; the next read does that, and m_position already gives the target.
Result<void> AudioReader::seek(std::int64_t frame) {
    if (frame < 0) frame = 0;
    const AVStream* stream = m_file->stream(m_stream);
    const std::int64_t origin = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    // Frame 96000 at 48000 Hz is 88200 in a 1/44100 time base, plus the stream's start time.
    const std::int64_t ts = origin + av_rescale_q(frame, AVRational{1, m_format.sampleRate}, stream->time_base);
    // Landing early is fine, as land() drops the surplus. If this fails, the earliest point of the
    // file is tried.
    if (av_seek_frame(m_file->context(), m_stream, ts, AVSEEK_FLAG_BACKWARD) < 0 &&
        avformat_seek_file(m_file->context(), m_stream, INT64_MIN, INT64_MIN, INT64_MIN, 0) < 0)
        return m_file->failure();
    // Also lets a decoder that was drained to its end take packets again.
    avcodec_flush_buffers(m_decoder.get());
    av_audio_fifo_reset(m_queue);
    av_frame_unref(m_frame.get());
    m_pending = false;
    m_pendingOffset = 0;
    if (auto set = setUpResampler(); !set) return set;
    m_draining = false;
    m_ended = false;
    m_position = frame;
    m_skip = 0;
    // Makes fill() pass the next frame to land(), which measures it against m_position.
    m_skipFromFirstFrame = true;
    return {};
}

}  // namespace glimmet::media
