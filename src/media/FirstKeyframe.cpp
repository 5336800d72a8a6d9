/*
 * Makes a small upright picture from a movie: it opens the file, decodes one keyframe, scales it
 * to BGR0, turns it if the track has a turn, and copies it into a QImage. Scaling comes before
 * turning, so the size asked of the converter is in the stored picture's orientation, not the
 * shown one's. A failing step ends the call with an error.
 */
#include "media/FirstKeyframe.h"

#include "media/FrameConverter.h"
#include "media/FrameTurn.h"
#include "media/MediaFile.h"
#include "media/VideoTrack.h"
#include "platform/FileErrors.h"

namespace glimmet::media {

namespace {

// A size that already fits is returned as it is. 1920x1080 into 320x320 gives 320x180; 4000x2 into
// 100x100 would round to a height of 0, which the lower bound lifts to 100x1.
QSize fittedInto(QSize size, QSize box) {
    if (size.width() <= box.width() && size.height() <= box.height()) return size;
    return size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

// Reads on to the stream's first keyframe and decodes it alone: the decoder is drained after it, so
// no later picture is decoded for reordering.
Result<VideoFrame> decodeFirstKeyframe(const MediaFile& file, int stream, AVCodecContext* decoder) {
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    if (!packet || !frame) return fileErrors::corruptFile();
    for (;;) {
        if (file.isCancelled()) return fileErrors::cancelled();
        // The end of the file counts as a failure here too, so a stream without a keyframe ends
        // the loop.
        if (av_read_frame(file.context(), packet.get()) < 0) return file.failure();
        const bool wanted = packet->stream_index == stream && (packet->flags & AV_PKT_FLAG_KEY);
        const int sent = wanted ? avcodec_send_packet(decoder, packet.get()) : 0;
        // The packet is released on both paths before the next read; the result of sending was
        // kept for the check below, and the decoder holds what it needs itself.
        av_packet_unref(packet.get());
        if (!wanted) continue;
        if (sent < 0) return file.failure();
        break;
    }
    avcodec_send_packet(decoder, nullptr);
    if (avcodec_receive_frame(decoder, frame.get()) < 0) return file.failure();
    VideoFrame picture = VideoFrame::referencing(frame.get(), 0);
    if (picture.isNull()) return fileErrors::corruptFile();
    return picture;
}

}  // namespace

Result<QImage> firstKeyframeImage(const QString& path, QSize box, const CancelToken& cancel) {
    auto file = MediaFile::open(path, cancel, MediaFile::Probe::headerOnly);
    if (!file) return file.failure();
    const int stream = file.value()->firstStream(AVMEDIA_TYPE_VIDEO);
    if (stream < 0) return fileErrors::corruptFile();
    const VideoTrack track = VideoTrack::of(file.value()->stream(stream));
    auto decoder = file.value()->openDecoder(stream, 1);
    if (!decoder) return decoder.failure();
    // A picture shown a fifth of its size needs no deblocking.
    decoder.value()->skip_loop_filter = AVDISCARD_ALL;
    decoder.value()->flags2 |= AV_CODEC_FLAG2_FAST;
    auto decoded = decodeFirstKeyframe(*file.value(), stream, decoder.value().get());
    if (!decoded) return decoded.failure();

    // Sizes that differ mean a quarter turn. A stored 1920x1080 picture shown upright in a 180x320
    // box is fitted as 1080x1920 to 180x320, scaled as 320x180, and the turn then brings it to
    // 180x320.
    const bool transposed = track.displaySize != track.naturalSize;
    const QSize shown = transposed ? decoded->size().transposed() : decoded->size();
    const QSize fitted = fittedInto(shown, box);
    FrameConverter converter;
    auto scaled = converter.convert(*decoded, transposed ? fitted.transposed() : fitted, AV_PIX_FMT_BGR0);
    if (!scaled) return fileErrors::corruptFile();
    VideoFrame upright = *scaled;
    if (!track.turn.isEmpty()) {
        FrameTurn turn(track.turn);
        auto turned = turn.apply(scaled->raw(), 0);
        if (!turned) return turned.failure();
        upright = *turned;
    }
    // Without a turn the picture is already BGR0 at its own size, so toImage() needs no scaler and
    // just copies the rows.
    auto image = converter.toImage(upright, QImage::Format_RGB32);
    if (!image) return fileErrors::corruptFile();
    return *image;
}

}  // namespace glimmet::media
