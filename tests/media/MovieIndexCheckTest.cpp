/*
 * A small movie can claim tables of millions of samples, and movieIndexFits must refuse it before
 * FFmpeg allocates for the claim. The tests take movies made by ffmpeg and patch or cut them, or
 * build boxes by hand, then compare the verdict with the one expected. Patched movies also go
 * through a descriptor and the public openers, which must report a corrupt file. Sound movies run
 * beside the forged ones, so a check that refused everything would fail too.
 */
#include "media/AudioReader.h"
#include "media/FirstKeyframe.h"
#include "media/FrameReader.h"
#include "media/MediaFile.h"
#include "media/MovieIndexCheck.h"
#include "media/VideoTrack.h"
#include "platform/FileErrors.h"
#include "support/FfmpegRun.h"
#include "support/MovieBoxes.h"
#include "support/TempFolder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace glimmet;
using namespace glimmet::media;
using movieBoxes::Patch;

namespace {

// Real movies, made once: sound and picture with the index behind the samples, in front of them,
// in fragments, and QuickTime sound of constant-size samples.
class Movies {
public:
    // The movies are made on the first call and shared by later tests, so ffmpeg runs once for
    // each of them in a test process.
    static Movies& shared() {
        static Movies movies;
        return movies;
    }
    QString path(const QString& name) const { return m_folder.file(name); }
    const QString& error() const { return m_error; }

private:
    // GoogleTest's ASSERT macros cannot be used in a constructor, so errors are gathered in
    // m_error. A test that uses the movies must first assert that it is empty.
    Movies() {
        const QStringList sources = {"-f",   "lavfi",  "-i",       "testsrc2=size=64x48:rate=30",
                                     "-f",   "lavfi",  "-i",       "sine=frequency=440:sample_rate=48000",
                                     "-t",   "1",      "-pix_fmt", "yuv420p",
                                     "-c:v", "libx264"};
        m_error += runFfmpeg(sources + QStringList{"-c:a", "aac", path("plain.mp4")});
        m_error += runFfmpeg(sources + QStringList{"-c:a", "aac", "-movflags", "+faststart", path("faststart.mp4")});
        // With empty_moov the movie box lists no samples; each fragment describes its own in a
        // trun box, which needs a separate check.
        m_error += runFfmpeg(
            sources + QStringList{"-c:a", "aac", "-movflags", "frag_keyframe+empty_moov", path("fragments.mp4")});
        // PCM samples share one size, so the stsz box holds that size and a count with no table
        // behind it. The count cannot be checked against the box's length.
        m_error += runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", "1", "-c:a",
                              "pcm_s16le", "-f", "mov", path("pcm.mov")});
    }

    TempFolder m_folder;
    QString m_error;
};

// A file that cannot be opened gives false, the same as a refusal, so callers make sure that it
// exists first.
bool fitsThroughDescriptor(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // The seek yields the file's size and leaves the descriptor at its end, so the check cannot
    // count on starting at position 0.
    const bool fits = movieIndexFits(fd, ::lseek(fd, 0, SEEK_END));
    ::close(fd);
    return fits;
}

// As a table of four-byte entries this count would need 356 MB, far beyond the small movies used
// here.
constexpr std::uint32_t kMillions = 89'000'000;

// Each patch names a box type, an offset within the box and the 32-bit value to put there. Patches
// and a cut can be combined, though the cases below use one or the other.
struct IndexCase {
    const char* name;
    const char* movie;
    std::vector<Patch> patches;
    // The file ends inside the first box of this type, when set.
    QByteArray cutInside = {};
    // False by default, so the forged cases can leave it out and the sound ones must set it.
    bool fits = false;
};

TEST(MovieIndexCheck, RefusesTablesThatClaimMoreThanTheFileHolds) {
    ASSERT_EQ(Movies::shared().error(), QString());
    // Offsets count from the box's size field: its type at 4, version and flags at 8, then the fields.
    const IndexCase cases[] = {
        {"sound and picture", "plain.mp4", {}, {}, true},
        {"index in front", "faststart.mp4", {}, {}, true},
        {"fragments", "fragments.mp4", {}, {}, true},
        {"constant-size sound", "pcm.mov", {}, {}, true},
        {"movie box longer than the file", "plain.mp4", {{"moov", 0, 0x7fffffff}}, {}, true},
        {"millions of one-byte samples", "plain.mp4", movieBoxes::kMillionsOfSamples},
        {"millions of constant-size sound samples", "pcm.mov", {{"stsz", 16, kMillions}}},
        {"more sample sizes than the table holds", "plain.mp4", {{"stsz", 16, kMillions}}},
        {"a sizes table whose box claims more than its parent",
         "plain.mp4",
         {{"stsz", 0, 0xfffffff0}, {"stsz", 16, kMillions}}},
        {"millions of samples in one time entry", "plain.mp4", {{"stts", 16, kMillions}}},
        {"more time entries than the table holds", "plain.mp4", {{"stts", 12, kMillions}}},
        {"millions of samples in each chunk", "plain.mp4", {{"stsc", 20, kMillions}}},
        {"more chunk runs than the table holds", "plain.mp4", {{"stsc", 12, kMillions}}},
        {"more chunk offsets than the table holds", "plain.mp4", {{"stco", 12, kMillions}}},
        {"more sync samples than the table holds", "plain.mp4", {{"stss", 12, kMillions}}},
        {"more composition offsets than the table holds", "plain.mp4", {{"ctts", 12, kMillions}}},
        {"millions of samples in one composition entry", "plain.mp4", {{"ctts", 16, kMillions}}},
        {"more edits than the list holds", "plain.mp4", {{"elst", 12, kMillions}}},
        {"more sample groups than the table holds", "plain.mp4", {{"sbgp", 16, kMillions}}},
        {"more group descriptions than the table holds", "plain.mp4", {{"sgpd", 20, kMillions}}},
        {"millions of samples in a fragment's run", "fragments.mp4", {{"trun", 12, kMillions}}},
        {"index cut short inside the sizes table", "plain.mp4", {}, "stsz"},
    };
    TempFolder folder;
    for (const IndexCase& c : cases) {
        const QString path = folder.file(QStringLiteral("forged.mp4"));
        ASSERT_TRUE(movieBoxes::forge(Movies::shared().path(c.movie), path, c.patches)) << c.name;
        // The bytes are read back from the forged file, so the check in memory and the one through
        // the descriptor judge the same content.
        QByteArray bytes = movieBoxes::read(path);
        if (!c.cutInside.isEmpty()) {
            const auto boxes = movieBoxes::find(bytes, c.cutInside);
            ASSERT_FALSE(boxes.empty()) << c.name;
            // The first 20 bytes of an stsz box end with its count, so 24 leaves room for one
            // entry of the many it announces. The cut goes back to the file as well, or the two
            // checks would see different movies.
            bytes.truncate(boxes.front() + 24);
            folder.write("forged.mp4", bytes);
        }
        // The span only points into the array, which must not change or go away before the check
        // returns.
        const std::span<const std::uint8_t> span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                                 std::size_t(bytes.size()));
        EXPECT_EQ(movieIndexFits(span), c.fits) << c.name;
        EXPECT_EQ(fitsThroughDescriptor(path), c.fits) << c.name;
        // Refused before FFmpeg builds an index from the claims.
        const auto opened = MediaFile::open(path);
        if (c.fits)
            EXPECT_TRUE(opened) << c.name;
        else
            EXPECT_EQ(opened.failure(), fileErrors::corruptFile()) << c.name;
    }
}

// Boxes made by hand, for the places a forger could hide a table where FFmpeg still reads it.
QByteArray words(std::initializer_list<std::uint32_t> values) {
    // Box fields are big-endian, four bytes each, whatever the byte order of the machine.
    QByteArray bytes(qsizetype(values.size()) * 4, 0);
    qsizetype at = 0;
    for (const std::uint32_t v : values) {
        movieBoxes::setBe32(bytes, at, v);
        at += 4;
    }
    return bytes;
}

QByteArray box(const char* type, const QByteArray& payload) {
    // A box's size counts its own eight bytes of size and type: a payload of 200 bytes gives 208.
    return words({std::uint32_t(8 + payload.size())}) + QByteArray(type, 4) + payload;
}

// A track of one sample description whose entry ends with `inside`, a sane index of two samples, and
// `after` at its end.
QByteArray track(const char* handler, const char* format, const QByteArray& fields, const QByteArray& inside,
                 const QByteArray& after = {}) {
    // An entry opens with six reserved bytes and a data reference index of 1. The lengths are
    // given explicitly because the literal begins with a null byte, which would otherwise end it.
    const QByteArray entry = box(format, QByteArray(6, 0) + QByteArray("\0\1", 2) + fields + inside);
    // The sizes table has no common size, a count of 2 and two samples of 100 bytes, which match
    // the 200 bytes of sample data the test appends.
    const QByteArray tables = box("stsd", words({0, 1}) + entry) + box("stsz", words({0, 0, 2, 100, 100}));
    return box("trak", box("mdia", box("hdlr", words({0, 0}) + QByteArray(handler, 4) + QByteArray(13, 0)) +
                                       box("minf", box("stbl", tables))) +
                           after);
}

TEST(MovieIndexCheck, RefusesTablesWhereverFfmpegReadsThem) {
    // One byte for each of 89 million samples, in a box only 20 bytes long: the claim has to be
    // weighed against the sample data, not against the box.
    const QByteArray millions = box("stsz", words({0, 1, kMillions}));
    // A picture entry's fields end with its depth and colour table: 24 bits and none, or 8 bits and
    // a table of two colours that follows them.
    const QByteArray picture = QByteArray(66, 0) + QByteArray("\0\x18\xff\xff", 4);
    // The colour table's header stores its last index, so 1 means two colours of eight bytes each,
    // the 16 zeros. A walk that did not step over these 24 bytes would look for the inner boxes in
    // the wrong place.
    const QByteArray palette = QByteArray(66, 0) + QByteArray("\0\x08\0\0", 4) + words({0, 1}) + QByteArray(16, 0);
    // These 20 bytes and the eight common ones make up a sound entry of version 0, which has no
    // further fields before its boxes.
    const QByteArray sound = QByteArray(20, 0);
    const QByteArray samples = box("mdat", QByteArray(200, 0));
    struct Case {
        const char* name;
        QByteArray movie;
        bool fits;
    };
    // In each table case the track also has its sane sizes table, so a check that looked only in
    // the usual place would pass them. The compressed movie box is refused although it holds
    // nothing but zeros, since its tables cannot be seen without unpacking.
    const Case cases[] = {
        {"a sane index", box("moov", track("vide", "avc1", picture, {})) + samples, true},
        {"sizes among a picture entry's boxes", box("moov", track("vide", "avc1", picture, millions)) + samples, false},
        {"sizes after a colour table", box("moov", track("vide", "raw ", palette, millions)) + samples, false},
        {"sizes among a sound entry's boxes", box("moov", track("soun", "mp4a", sound, millions)) + samples, false},
        {"sizes in a sound entry of a track of another kind",
         box("moov", track("mdta", "mp4a", sound, millions)) + samples, false},
        // FFmpeg builds the index as the track ends, from the last sizes it read.
        {"sizes in the track's user data",
         box("moov", track("vide", "avc1", picture, {}, box("udta", millions))) + samples, false},
        {"a compressed movie box", box("moov", box("cmov", QByteArray(16, 0))) + samples, false},
    };
    for (const Case& c : cases) {
        const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(c.movie.constData()),
                                                  std::size_t(c.movie.size()));
        EXPECT_EQ(movieIndexFits(bytes), c.fits) << c.name;
    }
}

TEST(MovieIndexCheck, BoxSizesThatLieStayWithinTheBytes) {
    // C++ has no arrays of length zero, so one element backs the empty span. No bytes make no
    // claims, hence they fit.
    const std::uint8_t none[1] = {};
    EXPECT_TRUE(movieIndexFits(std::span<const std::uint8_t>(none, 0)));
    // Box sizes that run past the end, or are too small to be boxes, end the walk within the bytes.
    const std::uint8_t boxes[] = {0,    0,    0, 1, 'm', 'o',  'o', 'v', 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                  0xff, 0xff, 0, 0, 0,   0x0c, 's', 't', 's',  'z',  0,    0,    0,    0};
    // A size of 1 means that a 64-bit size follows, here the largest possible. The stsz box inside
    // is 12 bytes long and ends after its version and flags, with no room for a sample size or
    // count, so it is refused.
    EXPECT_FALSE(movieIndexFits(boxes));
    // A size of 4 is less than the eight-byte header. The walk stops there without having met a
    // table, so nothing is refused.
    const std::uint8_t small[] = {0, 0, 0, 4, 'm', 'o', 'o', 'v', 0, 0, 0, 0};
    EXPECT_TRUE(movieIndexFits(small));
}

TEST(MovieIndexCheck, EveryOpenerRefusesAForgedMovieAsUnreadable) {
    ASSERT_EQ(Movies::shared().error(), QString());
    TempFolder folder;
    const QString forged = folder.file("forged.mp4");
    ASSERT_TRUE(movieBoxes::forge(Movies::shared().path("plain.mp4"), forged, movieBoxes::kMillionsOfSamples));
    // The file stays small, so any large allocation could come only from the claimed counts.
    EXPECT_LT(QFileInfo(forged).size(), 64 * 1024);
    EXPECT_EQ(VideoTrack::of(forged).failure(), fileErrors::corruptFile());
    EXPECT_EQ(FrameReader::open(forged).failure(), fileErrors::corruptFile());
    EXPECT_EQ(firstKeyframeImage(forged, {64, 64}).failure(), fileErrors::corruptFile());
    EXPECT_EQ(AudioReader::open(forged, AudioFormat::narrationMix()).failure(), fileErrors::corruptFile());
    // The movie behind the forgery still opens, which ties the refusals above to the patches.
    EXPECT_TRUE(VideoTrack::of(Movies::shared().path("plain.mp4")));
}

}  // namespace
