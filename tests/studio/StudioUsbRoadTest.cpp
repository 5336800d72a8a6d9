/*
 * Takes a screenshot and then a recording from a generated video and follows both into the store.
 * The steps build on each other: a direct stream has to be there before the screenshot, and the
 * screenshot creates the draft that the recording joins. Capture runs in real time, so results are
 * awaited with generous limits.
 */
#include "StudioHarness.h"
#include "support/MovieProbe.h"

#include <QImageReader>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

// The `realtime` filter paces the generated frames to the wall clock; without it they would come
// as fast as they can be made. The size is the one the screenshot is checked against.
const FakeScreenDirectory::Screen kPhone{
    {QStringLiteral("/dev/video0"), QStringLiteral("iPhone")},
    {QStringLiteral("lavfi"), QStringLiteral("testsrc2=size=390x844:rate=30,realtime"), {}, true}};

}  // namespace

// The whole USB road on the synthetic source: the real capture behind the seam, a real store.
TEST(StudioUsbRoad, ScreenshotAndRecordingLandInTheDraft) {
    StudioHarness h(nullptr, {}, true);
    Studio& s = *h.studio;
    h.realScreens->startMonitoring();
    h.directory->plug({kPhone});
    ASSERT_TRUE(waitUntil([&] { return s.usingUSB(); }));
    s.show();
    ASSERT_TRUE(waitUntil([&] { return h.realScreens->capture().preview().hasDirectStream(); }, 15000));

    s.action("s");
    // Waits for the idle state too, not only for the thought to appear, since "r" follows.
    ASSERT_TRUE(waitUntil([&] { return h.shelf().thoughts().size() == 1 && !s.busy(); }, 15000));
    const Thought draft = h.shelf().thoughts().first();
    ASSERT_EQ(draft.files.size(), 1);
    EXPECT_EQ(QImageReader(h.file(draft.files.first())).size(), QSize(390, 844));
    EXPECT_EQ(s.page(), Page::editor);
    EXPECT_EQ(s.openThoughtID(), draft.id);

    s.action("r");
    ASSERT_TRUE(s.recording());
    // The recording's name is held against the store's sweeps while it is written.
    EXPECT_TRUE(waitUntil([&] { return !h.shelf().writers()->snapshot().isEmpty(); }));
    ASSERT_TRUE(s.hasLiveTake());
    ASSERT_TRUE(s.recordingStartedAt());
    // Records for 1.2 s of real time; the check asks for only 0.5 s, which leaves room for a slow
    // start.
    spinFor(1200);
    s.action("enter");
    ASSERT_TRUE(waitUntil([&] { return !s.busy() && h.shelf().item(draft.id)->files.size() == 2; }, 20000));
    const QString movie = h.file(h.shelf().item(draft.id)->files.at(1));
    EXPECT_TRUE(movie.endsWith(".mp4"));
    const MovieProbe probe = MovieProbe::of(movie);
    ASSERT_TRUE(probe.ok);
    EXPECT_EQ(probe.codec, "h264");
    EXPECT_GT(probe.duration, 0.5);
    EXPECT_FALSE(s.hasLiveTake());
    EXPECT_TRUE(s.hasEditor());
    // Index 1 is the movie, filed behind the screenshot in the same draft.
    EXPECT_EQ(s.index(), 1);
}
