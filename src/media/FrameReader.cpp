#include "media/FrameReader.h"

#include "media/FrameTurn.h"
#include "media/MediaFile.h"
#include "platform/FileErrors.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace glimmet::media {

namespace {

constexpr AVRational kMicroseconds{1, 1000000};
// What one decoding thread is given: a third to a half of what one core decodes of H.264 at a
// steady pace, so a busy machine or a heavy keyframe does not make pictures late.
constexpr double kPixelsPerThreadSecond = 100e6;

}  // namespace

FrameReader::FrameReader() = default;
FrameReader::~FrameReader() = default;

Result<std::unique_ptr<FrameReader>> FrameReader::open(const QString& path, const CancelToken& cancel, int threads) {
    auto file = MediaFile::open(path, cancel);
    if (!file) return file.failure();
    std::unique_ptr<FrameReader> reader(new FrameReader);
    reader->m_file = std::move(file.value());
    reader->m_stream = reader->m_file->firstStream(AVMEDIA_TYPE_VIDEO);
    if (reader->m_stream < 0) return fileErrors::corruptFile();
    reader->m_track = VideoTrack::of(reader->m_file->stream(reader->m_stream));
    if (threads == kPlaybackThreads) {
        double load = 0;
        if (getloadavg(&load, 1) != 1) load = 0;
        threads = playbackThreads(reader->m_track.naturalSize, reader->m_file->stream(reader->m_stream)->avg_frame_rate,
                                  int(std::max(1u, std::thread::hardware_concurrency())), load);
    }
    reader->m_wantedThreads = threads;
    if (auto opened = reader->openDecoder(); !opened) return opened.failure();
    reader->m_packet.reset(av_packet_alloc());
    reader->m_held.reset(av_packet_alloc());
    reader->m_frame.reset(av_frame_alloc());
    if (!reader->m_packet || !reader->m_held || !reader->m_frame) return fileErrors::corruptFile();
    if (!reader->m_track.turn.isEmpty()) reader->m_turn = std::make_unique<FrameTurn>(reader->m_track.turn);
    return reader;
}

int FrameReader::playbackThreads(QSize size, AVRational rate, int cores, double load) {
    const double perSecond = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 60;
    const double pixels = double(std::max(size.width(), 1)) * std::max(size.height(), 1) * perSecond;
    const int threads = int(std::ceil(pixels / kPixelsPerThreadSecond));
    // A core for each and one to spare for the rest of the playback, or FFmpeg's many.
    return threads + 1 <= cores - load ? threads : 0;
}

Result<void> FrameReader::openDecoder() {
    auto decoder = m_file->openDecoder(m_stream, m_wantedThreads);
    if (!decoder) return decoder.failure();
    m_decoder = std::move(decoder.value());
    m_threads = m_wantedThreads;
    return {};
}

bool FrameReader::keyframeBetween(MediaTime after, MediaTime time) const {
    AVStream* stream = m_file->stream(m_stream);
    // A seek lands on the last keyframe shown at or before `time`. Index times are decode times, which
    // run ahead of the pictures' own by up to the reordering delay: a keyframe decoded by `time` but
    // shown after it would send the seek back to an earlier keyframe, to decode again what was decoded
    // already. Looking that delay earlier finds only keyframes the seek can land on.
    AVRational rate = stream->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) rate = stream->r_frame_rate;
    const MediaTime reordering =
        rate.num > 0 && rate.den > 0
            ? MediaTime::fraction(std::int64_t(stream->codecpar->video_delay + 1) * rate.den, rate.num)
            : MediaTime::fraction(1, 1);
    const int index =
        av_index_search_timestamp(stream, (time - reordering).timestamp(stream->time_base), AVSEEK_FLAG_BACKWARD);
    if (index < 0) return false;
    const AVIndexEntry* entry = avformat_index_get_entry(stream, index);
    // A keyframe after `after` by its decode time is after it by presentation time too.
    return entry && MediaTime::fromTimestamp(entry->timestamp, stream->time_base) > after;
}

Result<void> FrameReader::seek(MediaTime time) {
    AVStream* stream = m_file->stream(m_stream);
    // Some files only seek by bytes from their start; rewinding there always works.
    if (av_seek_frame(m_file->context(), m_stream, time.timestamp(stream->time_base), AVSEEK_FLAG_BACKWARD) < 0)
        return rewind();
    restart();
    return {};
}

Result<void> FrameReader::rewind() {
    if (avformat_seek_file(m_file->context(), m_stream, INT64_MIN, INT64_MIN, INT64_MIN, 0) < 0)
        return m_file->failure();
    restart();
    return {};
}

void FrameReader::restart() {
    av_packet_unref(m_held.get());
    m_holding = false;
    // A decoder of other threads is changed where the old one is dropped anyway; one that fails to open
    // leaves the old one, flushed.
    if (m_threads == m_wantedThreads || !openDecoder()) avcodec_flush_buffers(m_decoder.get());
    m_current.reset();
    m_next.reset();
    m_draining = false;
    m_ended = false;
}

Result<void> FrameReader::expect(const std::vector<MediaTime>& times) {
    m_wanted.clear();
    m_passing = false;
    m_decoder->skip_frame = AVDISCARD_DEFAULT;
    AVStream* stream = m_file->stream(m_stream);
    std::vector<MediaTime> shown;
    bool timed = true;
    for (;;) {
        if (m_file->isCancelled()) return fileErrors::cancelled();
        const int r = av_read_frame(m_file->context(), m_packet.get());
        if (r < 0) {
            // A damaged end is left to the reading itself, which then decodes every picture.
            timed = timed && r == AVERROR_EOF;
            break;
        }
        // A packet flagged to be discarded decodes to no picture.
        if (m_packet->stream_index == m_stream && !(m_packet->flags & AV_PKT_FLAG_DISCARD)) {
            if (m_packet->pts == AV_NOPTS_VALUE)
                timed = false;
            else
                shown.push_back(MediaTime::fromTimestamp(m_packet->pts, stream->time_base));
        }
        av_packet_unref(m_packet.get());
    }
    av_packet_unref(m_packet.get());
    if (Result<void> rewound = seek(m_track.start); !rewound) return rewound;
    std::sort(shown.begin(), shown.end());
    // Pictures are told apart by their times: without one, or sharing one, every picture is decoded.
    if (!timed || shown.empty() || std::adjacent_find(shown.begin(), shown.end()) != shown.end()) return {};
    for (const MediaTime time : times) {
        // The picture shown then: the last at or before it, the first for earlier times.
        const auto after = std::upper_bound(shown.begin(), shown.end(), time);
        m_wanted.push_back(after == shown.begin() ? *after : *(after - 1));
    }
    std::sort(m_wanted.begin(), m_wanted.end());
    m_wanted.erase(std::unique(m_wanted.begin(), m_wanted.end()), m_wanted.end());
    m_passing = true;
    return {};
}

bool FrameReader::unwanted(const AVPacket& packet) const {
    return packet.pts != AV_NOPTS_VALUE &&
           !std::binary_search(m_wanted.begin(), m_wanted.end(),
                               MediaTime::fromTimestamp(packet.pts, m_file->stream(m_stream)->time_base));
}

Result<std::optional<FrameReader::Decoded>> FrameReader::decodeNext() {
    AVStream* stream = m_file->stream(m_stream);
    for (;;) {
        if (m_file->isCancelled()) return fileErrors::cancelled();
        int r = avcodec_receive_frame(m_decoder.get(), m_frame.get());
        if (r == 0) {
            if (m_passing && (m_frame->pts == AV_NOPTS_VALUE || m_frame->best_effort_timestamp != m_frame->pts)) {
                m_passing = false;
                m_mistimed = true;
                m_decoder->skip_frame = AVDISCARD_DEFAULT;
            }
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
            ++m_decoded;
            return std::optional<Decoded>(Decoded{time, *frame});
        }
        if (r == AVERROR_EOF && m_holding) {
            m_holding = false;
            // The old decoder gave out all it had: a new one goes on from the keyframe.
            if (auto opened = openDecoder(); !opened) return opened.failure();
            if (auto sent = send(m_held.get()); !sent) return sent.failure();
            continue;
        }
        if (r == AVERROR_EOF) return std::optional<Decoded>();
        if (r != AVERROR(EAGAIN)) return m_file->failure();
        if (m_draining) return std::optional<Decoded>();
        auto read = m_file->read(m_stream, m_packet.get());
        if (!read) return read.failure();
        if (!*read) {
            avcodec_send_packet(m_decoder.get(), nullptr);
            m_draining = true;
            continue;
        }
        if (m_threads != m_wantedThreads && (m_packet->flags & AV_PKT_FLAG_KEY)) {
            // Nothing from here on refers to a picture before: the decoder is changed once its last
            // pictures are out.
            av_packet_move_ref(m_held.get(), m_packet.get());
            m_holding = true;
            avcodec_send_packet(m_decoder.get(), nullptr);
            continue;
        }
        if (auto sent = send(m_packet.get()); !sent) return sent.failure();
    }
}

Result<void> FrameReader::send(AVPacket* packet) {
    return m_passing ? m_file->send(m_decoder.get(), packet, [this](const AVPacket& p) { return unwanted(p); })
                     : m_file->send(m_decoder.get(), packet);
}

Result<VideoFrame> FrameReader::frameAt(MediaTime time) {
    Result<VideoFrame> frame = readTo(time);
    if (!frame || !m_mistimed) return frame;
    // Read again from the keyframe before, this time decoding every picture.
    m_mistimed = false;
    if (auto sought = seek(time); !sought) return sought.failure();
    return readTo(time);
}

Result<VideoFrame> FrameReader::readTo(MediaTime time) {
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
