/*
 * Checks that ClipPlayback::stillFrame turns a picture into a two-frame H.264 movie saved beside
 * it, named after the picture with .mp4 added. The tests save pictures made with Qt into temporary
 * folders, call stillFrame, and then measure the movie with MovieProbe or decode it with
 * FrameReader and FrameConverter. Folder listings taken after the calls show that success, failure
 * and cancellation leave no extra files.
 */
#include "editing/ClipPlayback.h"
#include "media/FrameConverter.h"
#include "media/FrameReader.h"
#include "platform/FileErrors.h"
#include "support/MovieProbe.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

// Sorted by name and limited to files, so a test can compare the whole listing with one exact
// QStringList.
QStringList entries(const TempFolder& folder) { return QDir(folder.path()).entryList(QDir::Files, QDir::Name); }

TEST(ClipStillFrameTest, MakesAnEvenSizedThirtiethOfASecondOnceAndReusesIt) {
    TempFolder folder;
    // The width is odd and the height even, so just the width has to grow: 1179 becomes 1180 while
    // 2556 stays.
    QImage shot(1179, 2556, QImage::Format_RGB32);
    shot.fill(qRgb(40, 90, 200));
    ASSERT_TRUE(shot.save(folder.file("shot.png")));

    auto movie = ClipPlayback::stillFrame(folder.file("shot.png"));
    ASSERT_TRUE(movie) << movie.failure().message.toStdString();
    EXPECT_EQ(*movie, folder.file("shot.png.mp4"));
    const MovieProbe probe = MovieProbe::of(*movie);
    ASSERT_TRUE(probe.ok);
    EXPECT_EQ(probe.codec, "h264");
    EXPECT_EQ(probe.width, 1180);
    EXPECT_EQ(probe.height, 2556);
    EXPECT_EQ(probe.frames, 2);
    // Two frames share the thirtieth of a second, so each lasts 1/60 s and the second one starts
    // at 0.016667.
    EXPECT_NEAR(probe.duration, 1.0 / 30, 1e-6);
    const QList<double> times = MovieProbe::frameTimes(*movie);
    ASSERT_EQ(times.size(), 2);
    EXPECT_NEAR(times[0], 0.0, 1e-6);
    EXPECT_NEAR(times[1], 0.016667, 1e-6);
    // Nothing but the picture and its movie: the temporary file is gone.
    EXPECT_EQ(entries(folder), QStringList({"shot.png", "shot.png.mp4"}));

    // A second call returns the cache untouched, even one that no longer matches the picture.
    folder.write("shot.png.mp4", "kept as it is");
    // Read after the overwrite above, so a later difference can only come from the second call.
    const QDateTime modified = QFileInfo(*movie).lastModified();
    auto again = ClipPlayback::stillFrame(folder.file("shot.png"));
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *movie);
    EXPECT_EQ(folder.read("shot.png.mp4"), "kept as it is");
    EXPECT_EQ(QFileInfo(*movie).lastModified(), modified);
    EXPECT_EQ(entries(folder), QStringList({"shot.png", "shot.png.mp4"}));
}

TEST(ClipStillFrameTest, TheExtraColumnAndRowRepeatTheEdge) {
    TempFolder folder;
    // Blue, with a red right column and a green bottom row.
    QImage shot(33, 21, QImage::Format_RGB32);
    shot.fill(qRgb(0, 0, 255));
    for (int y = 0; y < 21; ++y) shot.setPixel(32, y, qRgb(255, 0, 0));
    // Drawn after the red column, so the corner pixel (32, 20) is green.
    for (int x = 0; x < 33; ++x) shot.setPixel(x, 20, qRgb(0, 255, 0));
    ASSERT_TRUE(shot.save(folder.file("odd.png")));

    auto movie = ClipPlayback::stillFrame(folder.file("odd.png"));
    ASSERT_TRUE(movie);
    auto reader = media::FrameReader::open(*movie);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader.value()->track().naturalSize, QSize(34, 22));
    auto frame = reader.value()->frameAt(media::MediaTime{});
    ASSERT_TRUE(frame);
    media::FrameConverter converter;
    auto image = converter.toImage(*frame, QImage::Format_RGB32);
    ASSERT_TRUE(image);
    // Video coding and colour conversion shift the values a little. The three colours differ from
    // each other by 255 in two channels, so a margin of 48 cannot mistake one for another.
    const auto close = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) < 48 && std::abs(qGreen(a) - qGreen(b)) < 48 &&
               std::abs(qBlue(a) - qBlue(b)) < 48;
    };
    // The movie is 34 x 22, so x = 33 and y = 21 are the added column and row. The sampled points
    // keep away from the corner, where red and green meet, and the last one checks that the blue
    // inside is still in place.
    EXPECT_TRUE(close(image->pixel(33, 8), qRgb(255, 0, 0))) << std::hex << image->pixel(33, 8);
    EXPECT_TRUE(close(image->pixel(10, 21), qRgb(0, 255, 0))) << std::hex << image->pixel(10, 21);
    EXPECT_TRUE(close(image->pixel(10, 8), qRgb(0, 0, 255))) << std::hex << image->pixel(10, 8);
}

TEST(ClipStillFrameTest, FailuresLeaveNoFileBehind) {
    TempFolder folder;
    folder.write("notes.png", "not a picture");
    EXPECT_EQ(ClipPlayback::stillFrame(folder.file("notes.png")).failure(), fileErrors::corruptFile());
    EXPECT_EQ(entries(folder), QStringList({"notes.png"}));

    // Past the decoder's limits: refused from its header.
    TempFolder wide;
    // One pixel over the limit in width, with a height of 2 to keep the picture small.
    QImage huge(ClipPlayback::kLargestSide + 1, 2, QImage::Format_RGB32);
    huge.fill(Qt::white);
    ASSERT_TRUE(huge.save(wide.file("wide.png")));
    EXPECT_EQ(ClipPlayback::stillFrame(wide.file("wide.png")).failure(), fileErrors::corruptFile());
    EXPECT_EQ(entries(wide), QStringList({"wide.png"}));

    TempFolder cancelled;
    QImage shot(64, 64, QImage::Format_RGB32);
    shot.fill(Qt::gray);
    ASSERT_TRUE(shot.save(cancelled.file("shot.png")));
    // The picture itself is valid and the token is cancelled before the call, so cancellation is
    // what the failure must report.
    const CancelToken cancel = CancelToken::make();
    cancel.cancel();
    EXPECT_TRUE(fileErrors::isCancelled(ClipPlayback::stillFrame(cancelled.file("shot.png"), cancel).failure()));
    EXPECT_EQ(entries(cancelled), QStringList({"shot.png"}));
}

}  // namespace
