/*
 * Copies the packets of one stretch of a video stream into a new mp4, with freshly mixed sound
 * beside them if wanted. Copier::run checks the composition, opens the input and has open prepare
 * the output up to its header. Each video packet is then held in a list of those since the latest
 * keyframe or passed to take, which drops or delays what lies past the end and hands the rest to
 * write. Sound is encoded just ahead of each picture, and finish completes it before the trailer.
 */
#include "media/VideoCopy.h"

#include "media/AudioMix.h"
#include "media/MediaFailure.h"
#include "media/MediaFile.h"
#include "media/NarrationEncoder.h"
#include "platform/FileErrors.h"

#include <vector>

namespace glimmet::media {

namespace {

struct Copied {
    // The packet's own pts may be missing; the one beside it has already been replaced by the dts
    // in that case.
    PacketPtr packet;
    std::int64_t pts;
};

class Copier {
public:
    Copier(const Composition& composition, const QString& destination, bool withSound, const CancelToken& cancel)
        : m_composition(composition),
          m_destination(destination),
          m_withSound(withSound),
          m_cancel(cancel),
          m_what(QStringLiteral("Couldn’t write ") + destination) {}

    Result<void> run();

private:
    Result<void> open(const AVStream* input);
    // Writes a packet in decode order unless it lies past the end; false once nothing later can show.
    Result<bool> take(Copied copied);
    Result<void> write(Copied copied);
    Result<void> soundUpTo(MediaTime time);
    Result<void> finish();

    const Composition& m_composition;
    const QString& m_destination;
    const bool m_withSound;
    const CancelToken& m_cancel;
    const QString m_what;

    // The stretch in the input stream's time base, start included and end excluded. At 1/90000, a
    // source start of 2 s and a duration of 3 s give 180000 and 450000.
    std::int64_t m_from = 0;
    std::int64_t m_to = 0;
    AVRational m_timeBase{1, 1};
    OutputContextPtr m_output;
    AVStream* m_stream = nullptr;
    // Null when the movie gets no sound, which is what soundUpTo and finish test.
    std::unique_ptr<NarrationEncoder> m_sound;
    std::unique_ptr<AudioMix> m_mix;
    std::vector<std::int16_t> m_samples;
    // Packets shown only after the end wait until a picture before it needs them.
    std::vector<Copied> m_tail;
};

Result<void> Copier::open(const AVStream* input) {
    const QByteArray path = m_destination.toUtf8();
    AVFormatContext* context = nullptr;
    if (int r = avformat_alloc_output_context2(&context, nullptr, "mp4", path.constData()); r < 0)
        return mediaFailure(r, m_what);
    m_output.reset(context);
    m_stream = avformat_new_stream(context, nullptr);
    if (!m_stream) return mediaFailure(AVERROR(ENOMEM), m_what);
    if (int r = avcodec_parameters_copy(m_stream->codecpar, input->codecpar); r < 0) return mediaFailure(r, m_what);
    // The tag belongs to the source's container; zero lets the mp4 muxer pick one it accepts.
    m_stream->codecpar->codec_tag = 0;
    m_stream->time_base = input->time_base;
    // Copying the codec parameters leaves the stream's side data behind, so without this a rotated
    // movie would lose its rotation.
    for (int i = 0; i < input->nb_side_data; ++i) {
        const AVPacketSideData& side = input->side_data[i];
        if (side.type != AV_PKT_DATA_DISPLAYMATRIX) continue;
        std::uint8_t* copy = av_stream_new_side_data(m_stream, side.type, side.size);
        if (!copy) return mediaFailure(AVERROR(ENOMEM), m_what);
        std::copy_n(side.data, side.size, copy);
    }
    // The sound has to be added here because all streams must exist before the header is written.
    if (m_withSound && !m_composition.audio.isEmpty()) {
        auto sound = NarrationEncoder::add(context, m_what);
        if (!sound) return sound.failure();
        m_sound = std::move(sound.value());
        m_mix = std::make_unique<AudioMix>(m_composition.audio, m_composition.duration(), m_cancel);
    }
    if (int r = avio_open(&context->pb, path.constData(), AVIO_FLAG_WRITE); r < 0) return mediaFailure(r, m_what);
    Dictionary options;
    options.set("movflags", "+faststart");
    if (int r = avformat_write_header(context, options.address()); r < 0) return mediaFailure(r, m_what);
    return {};
}

Result<void> Copier::soundUpTo(MediaTime time) {
    if (!m_sound) return {};
    constexpr int kBlock = 4800;
    m_samples.resize(kBlock);
    while (m_sound->position() < time) {
        // The extra frame keeps the request at one or more when the gap is too short to count as a
        // frame, so the loop cannot stall. From 0 to 0.25 s it asks for 4800, 4800 and 2401.
        const int wanted = int(std::min<std::int64_t>(kBlock, (time - m_sound->position()).frames(48000) + 1));
        auto n = m_mix->read(m_samples.data(), wanted);
        if (!n) return n.failure();
        if (*n == 0) break;
        if (auto written = m_sound->write(m_samples.data(), *n); !written) return written;
    }
    return {};
}

Result<void> Copier::write(Copied copied) {
    AVPacket* packet = copied.packet.get();
    // The copy's own axis starts where the shown stretch starts; what lies before is negative.
    packet->pts = copied.pts - m_from;
    // Both times move by the same amount, so their distance stays. With m_from at 900, a pts of
    // 960 and a dts of 840 become 60 and −60; the negative dts is raised to 0 for the sound, which
    // has nothing before the start.
    packet->dts = packet->dts == AV_NOPTS_VALUE ? packet->pts : packet->dts - m_from;
    packet->stream_index = m_stream->index;
    packet->pos = -1;
    if (auto sound = soundUpTo(MediaTime::fromTimestamp(std::max<std::int64_t>(0, packet->dts), m_timeBase)); !sound)
        return sound;
    if (int r = av_interleaved_write_frame(m_output.get(), packet); r < 0) return mediaFailure(r, m_what);
    return {};
}

Result<void> Copier::run() {
    const QList<EditList::Segment>& segments = m_composition.video.segments();
    // Refused before the destination is opened, so an existing file there is left untouched.
    if (segments.size() != 1 || segments.first().duration != segments.first().sourceDuration ||
        segments.first().duration.ticks <= 0)
        return mediaFailure(AVERROR(EINVAL), m_what);

    auto file = MediaFile::open(m_composition.videoPath, m_cancel);
    if (!file) return file.failure();
    const int index = file.value()->firstStream(AVMEDIA_TYPE_VIDEO);
    if (index < 0) return fileErrors::corruptFile();
    const AVStream* input = file.value()->stream(index);
    m_timeBase = input->time_base;
    m_from = segments.first().source.timestamp(m_timeBase);
    m_to = (segments.first().source + segments.first().duration).timestamp(m_timeBase);
    if (auto opened = open(input); !opened) return opened;

    // Decode order. Before the stretch, the packets since the latest keyframe wait: the copy starts at
    // the last keyframe at or before its start. Past its end, packets wait until one that is still
    // shown needs them (take); once decode times pass the end, nothing later is shown.
    std::vector<Copied> head;
    bool started = false;
    bool ended = false;
    PacketPtr packet(av_packet_alloc());
    if (!packet) return mediaFailure(AVERROR(ENOMEM), m_what);
    // Passes the held packets on in decode order, and stops the whole copy if one of them already
    // decodes at or past the end.
    const auto takeHead = [&]() -> Result<void> {
        for (Copied& waiting : head) {
            auto taken = take(std::move(waiting));
            if (!taken) return taken.failure();
            if (!*taken) {
                ended = true;
                break;
            }
        }
        head.clear();
        return {};
    };
    while (!ended) {
        if (m_cancel.isCancelled()) return fileErrors::cancelled();
        const int r = av_read_frame(file.value()->context(), packet.get());
        if (r == AVERROR_EOF) break;
        if (r < 0) return file.value()->failure();
        if (packet->stream_index != index) {
            av_packet_unref(packet.get());
            continue;
        }
        PacketPtr own(av_packet_alloc());
        if (!own) return mediaFailure(AVERROR(ENOMEM), m_what);
        // Moves the data over and leaves the read packet blank for the next av_read_frame.
        av_packet_move_ref(own.get(), packet.get());
        const std::int64_t pts = own->pts != AV_NOPTS_VALUE ? own->pts : own->dts;
        if (pts == AV_NOPTS_VALUE) return fileErrors::corruptFile();
        const bool key = own->flags & AV_PKT_FLAG_KEY;
        if (!started) {
            // Copying starts only at a keyframe past m_from, since until then a better starting
            // keyframe may still come. With m_from at 100 and keyframes at 0, 90 and 150, the one
            // at 90 discards the group from 0, and the one at 150 releases the group from 90. If
            // the first keyframe is already past m_from, it is held and the copy starts there.
            // Packets before any keyframe are dropped, as they could not be decoded.
            if (!(key && pts > m_from && !head.empty())) {
                if (key && pts <= m_from) head.clear();
                if (key || !head.empty()) head.push_back({std::move(own), pts});
                continue;
            }
            started = true;
            if (auto taken = takeHead(); !taken) return taken;
            if (ended) break;
        }
        auto taken = take({std::move(own), pts});
        if (!taken) return taken.failure();
        ended = !*taken;
    }
    // No keyframe followed the start, so the held group runs to the end of the file. An empty list
    // means that the stream had no keyframe.
    if (!started) {
        if (head.empty()) return fileErrors::corruptFile();
        if (auto taken = takeHead(); !taken) return taken;
    }
    return finish();
}

// With m_to at 100, a packet with dts 97 and pts 103 waits in m_tail. One with dts 98 and pts 99
// is shown and may refer to it, so the waiting packet is written first, which also keeps decode
// order. One with dts 99 and pts 101 waits again, and dts 100 ends the copy with that packet
// unwritten.
Result<bool> Copier::take(Copied copied) {
    const std::int64_t dts = copied.packet->dts != AV_NOPTS_VALUE ? copied.packet->dts : copied.pts;
    if (dts >= m_to) return false;
    if (copied.pts >= m_to) {
        m_tail.push_back(std::move(copied));
        return true;
    }
    for (Copied& waiting : m_tail)
        if (auto written = write(std::move(waiting)); !written) return written.failure();
    m_tail.clear();
    if (auto written = write(std::move(copied)); !written) return written.failure();
    return true;
}

// The sound runs to the composition's full duration even if the pictures end sooner, and the
// encoder is flushed while packets can still be written, before the trailer.
Result<void> Copier::finish() {
    if (m_sound) {
        if (auto sound = soundUpTo(m_composition.duration()); !sound) return sound;
        if (auto flushed = m_sound->finish(); !flushed) return flushed;
    }
    if (int r = av_write_trailer(m_output.get()); r < 0) return mediaFailure(r, m_what);
    // Closed here rather than left to the context's owner, so that an error in writing the last
    // buffered bytes fails the copy.
    if (int r = avio_closep(&m_output->pb); r < 0) return mediaFailure(r, m_what);
    return {};
}

}  // namespace

// The copier keeps references to these arguments, so it lives only within this call.
Result<void> copyComposition(const Composition& composition, const QString& destination, bool withSound,
                             const CancelToken& cancel) {
    Copier copier(composition, destination, withSound, cancel);
    return copier.run();
}

}  // namespace glimmet::media
