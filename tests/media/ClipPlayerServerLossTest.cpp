/*
 * Plays a three-second clip on the audio clock, kills the sound server part way, and checks that
 * the player moves to its timer clock, goes on playing and still stops exactly at the clip's end.
 */
#include "media/ClipPlayer.h"
#include "support/FfmpegRun.h"
#include "support/QtWait.h"
#include "support/TempFolder.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <csignal>

// Runs under a with-pulse.sh of its own: it kills that server.

using namespace glimmet;
using namespace glimmet::media;

TEST(ClipPlayerServerLossTest, PlaysOnByTheTimerWhenTheServerGoes) {
    // Gives 0 when the variable is unset or not a number. The check below matters: kill() with 0
    // would signal the test's own process group.
    const int server = qEnvironmentVariableIntValue("GLIMMET_PULSE_PID");
    ASSERT_GT(server, 0);
    TempFolder folder;
    ASSERT_EQ(runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=96x64:rate=30", "-t", "3", "-pix_fmt", "yuv420p", "-c:v",
                         "libx264", folder.file("rec.mp4")}),
              QString());
    Composition composition;
    composition.videoPath = folder.file("rec.mp4");
    composition.video.insert(MediaTime{}, MediaTime::fraction(3, 1), MediaTime{});
    composition.size = {96, 64};
    ClipPlayer player;
    player.setItem(ClipPlayerItem::of(composition));
    ASSERT_TRUE(waitUntil([&] { return player.status() == ClipPlayer::Status::ready; }));
    // The clip has no voices, yet its clock must be the audio one before the kill, or finding the
    // timer afterwards would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return player.clock() == ClipPlayer::Clock::audio; }));

    int ends = 0;
    QObject::connect(&player, &ClipPlayer::reachedEnd, [&] { ++ends; });
    player.play();
    ASSERT_TRUE(waitUntil([&] { return player.currentTime() >= MediaTime::fraction(1, 2); }));
    ASSERT_EQ(::kill(server, SIGKILL), 0);
    ASSERT_TRUE(waitUntil([&] { return player.clock() == ClipPlayer::Clock::timer; }));
    const MediaTime lostAt = player.currentTime();
    EXPECT_TRUE(player.playing());
    EXPECT_EQ(player.status(), ClipPlayer::Status::ready);

    ASSERT_TRUE(waitUntil([&] { return ends > 0; }));
    EXPECT_EQ(player.currentTime(), MediaTime::fraction(3, 1));
    // Time moved on after the change of clock.
    EXPECT_GT(player.currentTime(), lostAt);
}
