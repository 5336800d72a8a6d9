// A movie as it arrives from the phone or a drop: its video track is read or refused cleanly, and an
// opened one gives pictures of the size it states (or a clean error) at its start, its middle, past
// its end and back at its start, each turned into an image as the review does, and its first keyframe
// makes a thumbnail.

#include "media/FirstKeyframe.h"
#include "media/FrameConverter.h"
#include "media/FrameReader.h"
#include "media/VideoTrack.h"

#include "support/Fuzz.h"
#include "support/FuzzFolder.h"

#include <limits>

using namespace glimmet;
using namespace glimmet::fuzz;
using media::MediaTime;

namespace {

// start + part of duration without overflowing, for the times asked of the reader.
MediaTime along(const media::VideoTrack& track, std::int64_t part, std::int64_t of) {
    const std::int64_t offset = track.duration.ticks / of * part;
    std::int64_t sum = 0;
    if (__builtin_add_overflow(track.start.ticks, offset, &sum)) return track.start;
    return MediaTime::fromTicks(sum);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzFolder& folder = FuzzFolder::get();
    const QString path = folder.holding(QStringLiteral("data/Captures/Recording.mp4"), bytesOf(data, size));
    const FuzzFolder::Contents before = folder.contents();

    const auto track = media::VideoTrack::of(path);
    auto reader = media::FrameReader::open(path, {}, 1);
    // Both read the same first video stream; the reader also needs a decoder for it, so it may refuse
    // a stream whose track reads.
    FUZZ_CHECK(track.ok() || !reader.ok());
    if (reader) {
        FUZZ_CHECK((*reader)->track() == *track);
        media::FrameConverter converter;
        for (const MediaTime time : {track->start, along(*track, 1, 2), along(*track, 3, 2), track->start}) {
            const auto frame = (*reader)->frameAt(time);
            if (!frame) continue;
            FUZZ_CHECK(!frame->isNull());
            const auto image = converter.toImage(*frame);
            if (image) FUZZ_CHECK(image->size() == frame->size());
            const auto shrunk = converter.toImage(*frame, QRect(QPoint(), frame->size()), QSize(16, 16));
            if (shrunk) FUZZ_CHECK(shrunk->size() == QSize(16, 16));
            // As the player does, into a reused picture of an odd size.
            QImage panel = media::FrameConverter::paddedImage(QSize(33, 71));
            if (converter.convertInto(*frame, panel)) FUZZ_CHECK(panel.size() == QSize(33, 71));
        }
    }
    // The gallery's thumbnail: fitted inside its box, never enlarged.
    const QSize box(64, 64);
    if (const auto thumbnail = media::firstKeyframeImage(path, box)) {
        FUZZ_CHECK(!thumbnail->isNull() && thumbnail->format() == QImage::Format_RGB32);
        FUZZ_CHECK(thumbnail->width() <= box.width() && thumbnail->height() <= box.height());
    }
    // Reading never writes.
    FUZZ_CHECK(folder.contents() == before);
    return 0;
}
