/*
 * Drives a LiveTake with a clock the test sets and a LivePreview with scripted pictures, then
 * checks the timeline that results: freezes, ink marks, voice takes and length. Tests move the
 * clock, toggle the freeze or the microphone, and read the timeline, or the sidecar once finish
 * and then save have run. The take reads the test's own clock variable, so moving it moves the
 * take, its ink and its voice starts together. The voice tests record real sound, so they wait for
 * bytes in the file instead of stepping time.
 */
#include "devices/preview/LivePreview.h"
#include "editing/LiveTake.h"
#include "store/ActiveWriters.h"
#include "support/QtWait.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <tuple>

// Runs under with-pulse.sh: the default source is a 1000 Hz tone in real time.

using namespace glimmet;
using Hold = ClipTimeline::Hold;

namespace {

// A take on a clock the test sets; the recording started at 100 s on it.
struct TakeClock {
    // Absolute seconds, not take seconds: the tests pass 100 to LiveTake as the start, so at(3.5)
    // sets 103.5, which the take reads as 3.5.
    double now = 100;
    // The returned function keeps a pointer to this object, so the clock must stay at its address
    // and outlive the take. Declaring it before the take ensures the second.
    LiveTake::Now function() {
        return [this] { return now; };
    }
    void at(double takeSeconds) { now = 100 + takeSeconds; }
};

// A preview whose decoded picture carries the given source time.
void showFrame(LivePreview& preview, std::optional<double> time) {
    // The unpacker ignores the bytes, so no real encoded frame is needed. The time is captured by
    // value because the preview keeps the unpacker after this function has returned.
    preview.setUnpacker([time](const QByteArray&) {
        QImage frame(8, 8, QImage::Format_RGB32);
        frame.fill(Qt::red);
        return PreviewCodec::Unpacked{frame, time};
    });
    preview.setVisible(true);
    preview.receive(QByteArray("frame"), nullptr, false);
    // The picture need not be there when receive returns. A failed ASSERT here leaves only this
    // helper; the calling test goes on.
    ASSERT_TRUE(waitUntil([&] { return !preview.frame().isNull(); }));
}

QImage picture() {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    return image;
}

// Equal up to the rounding of the take clock's subtraction.
void expectFreezes(const LiveTake& take, const QList<Hold>& expected, const char* name) {
    // A take without freezes holds nullopt instead of an empty list; both count as empty here, so
    // a case that expects {} passes either way.
    const QList<Hold> freezes = take.timeline().freezes.value_or(QList<Hold>{});
    // Leaves the helper when the sizes differ, so the loop never indexes past the end of the
    // expected list.
    ASSERT_EQ(freezes.size(), expected.size()) << name;
    for (qsizetype i = 0; i < freezes.size(); ++i) {
        EXPECT_NEAR(freezes[i].at, expected[i].at, 1e-9) << name;
        EXPECT_NEAR(freezes[i].duration, expected[i].duration, 1e-9) << name;
    }
}

// A take over a preview whose snapshot hook always gives a picture.
struct FrozenTake {
    // Members are built from top to bottom and destroyed in reverse, so the clock and the folder
    // have to stand above the take that uses them. The clock function points into this object,
    // which therefore must not be copied or moved.
    TakeClock clock;
    TempFolder folder;
    LiveTake take{folder.file("m.mp4"), 100, clock.function()};
    LivePreview preview;

    FrozenTake() {
        // With no decoded frame and no time provider, the picture comes from this hook and the
        // start of a freeze from the clock: a toggle at 3 s gives a hold that starts at 3.
        preview.snapshotCurrentFrame = [] { return std::optional(picture()); };
    }
    // References, so that a structured binding in a test names the members themselves and not
    // copies of them.
    std::tuple<TakeClock&, LiveTake&, LivePreview&> parts() { return {clock, take, preview}; }
};

// The whole mark is made at one clock reading, since the clock moves only when a test sets it.
void draw(Ink& ink, QPointF from, QPointF to) {
    ink.begin(from);
    ink.extend(to);
    ink.finish();
}

}  // namespace

TEST(LiveTakeTest, TheTakeClockIsTheInksPlayheadAndNeverBelowZero) {
    TakeClock clock;
    TempFolder folder;
    LiveTake take(folder.file("m.mp4"), 100, clock.function());
    clock.now = 90;  // a start the clock has not reached yet
    // 90 - 100 would be -10; the take clock is held at 0 instead.
    EXPECT_EQ(take.clock(), 0);
    EXPECT_EQ(take.ink().now(), 0);
    clock.at(3.5);
    // 100 and 3.5 are exact in binary, so 103.5 - 100 is exactly 3.5 and plain equality holds.
    EXPECT_EQ(take.ink().now(), 3.5);
    EXPECT_FALSE(take.ink().still());
}

// A hold starts at the time of the picture on screen and lasts until the clock time of the
// unfreeze. A toggle at 10 on a picture of 9.8, undone at 12, gives 9.8 for 2.2 s. The provider's
// time wins over the decoded frame's, a time ahead of the clock is cut to the clock, and the clock
// stands in when neither gives a time.
TEST(LiveTakeTest, AFreezeStartsAtThePictureTheUserSaw) {
    struct Case {
        const char* name;
        std::optional<double> frameTime;     // the decoded picture's time; none: no decoded picture
        std::optional<double> providerTime;  // the USB source's hook; none: no hook
        bool snapshot;                       // a snapshot hook that gives a picture
        double freezeAt, unfreezeAt;
        QList<Hold> freezes;
    };
    const Case cases[] = {
        {"the decoded frame's time", 9.8, std::nullopt, false, 10.0, 12.0, {{9.8, 2.2}}},
        {"the provider before the frame time", 9.0, 9.5, false, 10.0, 12.0, {{9.5, 2.5}}},
        {"a frame time past the clock", 11.0, std::nullopt, false, 10.0, 12.0, {{10.0, 2.0}}},
        {"no frame time: the clock", std::nullopt, std::nullopt, false, 10.0, 12.0, {{10.0, 2.0}}},
        {"a snapshot when no frame is decoded", std::nullopt, 7.0, true, 8.0, 9.0, {{7.0, 2.0}}},
        {"freeze and unfreeze at once", 10.0, std::nullopt, false, 10.0, 10.0, {}},
    };
    for (const Case& c : cases) {
        TakeClock clock;
        TempFolder folder;
        LiveTake take(folder.file("m.mp4"), 100, clock.function());
        LivePreview preview;
        // A case has either a decoded frame or the snapshot hook. With the hook the picture comes
        // from the snapshot while the time still comes from the provider: 7.0, held for 2 s until
        // 9.
        if (!c.snapshot) showFrame(preview, c.frameTime);
        if (c.snapshot) preview.snapshotCurrentFrame = [] { return std::optional(picture()); };
        if (c.providerTime) preview.currentFrameTimeProvider = [t = *c.providerTime] { return std::optional(t); };
        clock.at(c.freezeAt);
        take.toggleFreeze(&preview);
        // Holds for the last case too: the picture is frozen, and only the hold of zero length is
        // left out at the unfreeze.
        EXPECT_FALSE(take.frozenFrame().isNull()) << c.name;
        clock.at(c.unfreezeAt);
        take.toggleFreeze(&preview);
        EXPECT_TRUE(take.frozenFrame().isNull()) << c.name;
        expectFreezes(take, c.freezes, c.name);
    }
}

// The first toggle runs with no frame and no hook, the second with a hook that returns nothing.
// Neither starts a freeze, and the list stays nullopt instead of becoming empty.
TEST(LiveTakeTest, WithoutAPictureTheFreezeDoesNothing) {
    TakeClock clock;
    TempFolder folder;
    LiveTake take(folder.file("m.mp4"), 100, clock.function());
    LivePreview preview;
    take.toggleFreeze(&preview);
    preview.snapshotCurrentFrame = [] { return std::optional<QImage>(); };
    take.toggleFreeze(&preview);
    EXPECT_TRUE(take.frozenFrame().isNull());
    EXPECT_EQ(take.timeline().freezes, std::nullopt);
}

TEST(LiveTakeTest, ASecondFreezeNeverStartsInsideTheFirst) {
    TakeClock clock;
    TempFolder folder;
    LiveTake take(folder.file("m.mp4"), 100, clock.function());
    LivePreview preview;
    std::optional<double> frameTime = 4.0;
    preview.snapshotCurrentFrame = [] { return std::optional(picture()); };
    // Captures frameTime by reference, so the assignment further down changes what the next toggle
    // reads.
    preview.currentFrameTimeProvider = [&] { return frameTime; };
    clock.at(4);
    take.toggleFreeze(&preview);
    clock.at(6);
    take.toggleFreeze(&preview);
    // The source's picture lags behind: its time lies inside the first freeze.
    frameTime = 5.0;
    clock.at(7);
    take.toggleFreeze(&preview);
    // The source says 5, inside the hold from 4 to 6, so the start moves up to 6. The second hold
    // then runs to the clock's 8: the two touch but do not overlap.
    EXPECT_EQ(take.frozenAt(), 6.0);
    clock.at(8);
    take.toggleFreeze(&preview);
    expectFreezes(take, {{4, 2}, {6, 2}}, "two freezes");
}

TEST(LiveTakeTest, UnfreezingEndsEveryVisibleMark) {
    FrozenTake t;
    auto [clock, take, preview] = t.parts();
    clock.at(1);
    draw(take.ink(), {0.1, 0.1}, {0.5, 0.5});  // before the freeze, still showing
    clock.at(2);
    take.toggleFreeze(&preview);
    clock.at(3);
    draw(take.ink(), {0.2, 0.2}, {0.6, 0.6});  // on the frozen picture
    clock.at(5);
    take.toggleFreeze(&preview);
    ASSERT_EQ(take.ink().marks().size(), 2);
    // The mark drawn at 1 and the one drawn at 3 both get the clock time of the unfreeze as their
    // end.
    for (const ClipTimeline::Mark& mark : take.ink().marks()) EXPECT_EQ(mark.end, std::optional(5.0));
}

TEST(LiveTakeTest, FinishingClosesTheFreezeAndKeepsTheMarksOnce) {
    FrozenTake t;
    auto [clock, take, preview] = t.parts();
    clock.at(2);
    take.ink().begin({0.3, 0.3});  // a tap still pressed when the recording stops
    clock.at(3);
    take.toggleFreeze(&preview);
    clock.at(4.5);
    take.finish();
    // One call to finish ends the pressed mark, closes the hold that began at 3 with 1.5 s, drops
    // the frozen picture and fixes the length at 4.5.
    EXPECT_EQ(take.timeline().liveDuration, std::optional(4.5));
    expectFreezes(take, {{3, 1.5}}, "closed at the end");
    EXPECT_TRUE(take.frozenFrame().isNull());
    ASSERT_EQ(take.timeline().marks.size(), 1);
    // The tap's end counts from the stop at 4.5, not from the press at 2.
    EXPECT_EQ(take.timeline().marks[0].end, std::optional(4.5 + Ink::kTapSeconds));
    // A late stop moves nothing.
    clock.at(9);
    take.finish();
    EXPECT_EQ(take.timeline().liveDuration, std::optional(4.5));
}

TEST(LiveTakeTest, ASidecarOnlyWhenThereIsSomethingToRender) {
    TakeClock clock;
    TempFolder folder;
    const QString movie = folder.file("m.mp4");
    {
        LiveTake take(movie, 100, clock.function());
        clock.at(6);
        take.finish();
        // Saving succeeds without writing anything: a length alone does not call for a sidecar.
        ASSERT_TRUE(take.save().ok());
        EXPECT_FALSE(QFile::exists(folder.file("m.json")));
    }
    LiveTake take(movie, 100, clock.function());
    clock.at(1);
    draw(take.ink(), {0.1, 0.2}, {0.4, 0.5});
    clock.at(6);
    take.finish();
    ASSERT_TRUE(take.save().ok());
    const ClipTimeline saved = ClipTimeline::load(movie).value();
    EXPECT_TRUE(saved.revision.has_value());
    EXPECT_EQ(saved.liveDuration, std::optional(6.0));
    EXPECT_EQ(saved.marks, take.ink().marks());
    EXPECT_EQ(saved, take.timeline());
}

// Two voice takes from the microphone: held from the sweep until the take is saved, named by the
// sidecar with their take-clock starts; a take still recording at the end is kept.
TEST(LiveTakeTest, VoiceTakesAreHeldUntilSavedAndNamedByTheSidecar) {
    TakeClock clock;
    TempFolder folder;
    const QString movie = folder.file("m.mp4");
    QFile(movie).open(QIODevice::WriteOnly);
    auto writers = ActiveWriters::create();
    LiveTake take(movie, 100, clock.function(), writers);
    const auto recordFor = [&](double at, bool stop) {
        clock.at(at);
        take.toggleMic();
        ASSERT_TRUE(take.micActive());
        // Waits for an issue as well as for the recording, so a microphone that fails ends the
        // wait at once and the next assertion prints the reason.
        ASSERT_TRUE(waitUntil([&] { return take.mic()->recording() || !take.mic()->issue().isEmpty(); }));
        ASSERT_TRUE(take.mic()->recording()) << take.mic()->issue().toStdString();
        // Enough sound reaches the file.
        ASSERT_TRUE(waitUntil([&] { return QFileInfo(take.mic()->destination()).size() > 44 + 4800 * 2; }));
        if (stop) take.toggleMic();
    };
    recordFor(1, true);
    EXPECT_FALSE(take.micActive());
    recordFor(5, false);
    clock.at(7);
    // The second take is still recording, so finish has to stop it and add it: the list below has
    // two entries although toggleMic ended only one.
    take.finish();
    const QList<ClipTimeline::Voice> voice = take.timeline().voice;
    ASSERT_EQ(voice.size(), 2);
    // The set clock stands still while real sound is recorded, so the starts are exactly 1 and 5.
    EXPECT_EQ(voice[0].start, 1);
    EXPECT_EQ(voice[1].start, 5);
    for (const auto& v : voice) {
        // The timeline holds bare file names inside the movie's folder, and the writers know the
        // files by the same names.
        EXPECT_TRUE(QFile::exists(folder.file(v.file))) << v.file.toStdString();
        EXPECT_TRUE(writers->isHeld(v.file)) << v.file.toStdString();
    }
    ASSERT_TRUE(take.save().ok());
    EXPECT_EQ(ClipTimeline::load(movie).value().voice, voice);
    for (const auto& v : voice) EXPECT_FALSE(writers->isHeld(v.file));
}

TEST(LiveTakeTest, CancelDeletesEveryTakeButNotTheMovie) {
    TakeClock clock;
    TempFolder folder;
    const QString movie = folder.file("m.mp4");
    QFile(movie).open(QIODevice::WriteOnly);
    const QString other = folder.file("other.wav");
    QFile(other).open(QIODevice::WriteOnly);
    auto writers = ActiveWriters::create();
    LiveTake take(movie, 100, clock.function(), writers);
    QStringList files;
    for (int i = 0; i < 3; ++i) {
        take.toggleMic();
        ASSERT_TRUE(waitUntil([&] { return take.mic()->recording() || !take.mic()->issue().isEmpty(); }));
        ASSERT_TRUE(take.mic()->recording());
        // Noted while recording, because the third take does not reach the timeline and its path
        // could not be read from there.
        files.append(take.mic()->destination());
        ASSERT_TRUE(waitUntil([&] { return QFileInfo(files.last()).size() > 44 + 4800 * 2; }));
        // The third take is still recording when the recording is thrown away.
        if (i < 2) take.toggleMic();
    }
    // A take enters the timeline when it stops, so only two are listed; cancel has to remove the
    // running one as well.
    ASSERT_EQ(take.timeline().voice.size(), 2);
    take.cancel();
    for (const QString& file : files) EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
    EXPECT_TRUE(QFile::exists(movie));
    EXPECT_TRUE(QFile::exists(other));
    EXPECT_TRUE(writers->snapshot().isEmpty());
}
