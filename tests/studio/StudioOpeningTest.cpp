/*
 * Checks what opening a thought does: which capture is chosen, whether it becomes a plain still or
 * gets an editor, and how its sidecar and picture arrive. The header size, small sidecars and
 * cached pictures are there when open() returns; pixels and large sidecars come later from other
 * threads, so tests wait for them and also check that late results do not land on another capture.
 * The still image cache is shared by the whole process and is therefore emptied before each test.
 */
#include "StudioHarness.h"
#include "studio/StillImageCache.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

using namespace glimmet;

namespace {

class StudioOpening : public ::testing::Test {
protected:
    void SetUp() override { StillImageCache::shared().removeAll(); }

    QUuid thoughtWith(const QStringList& names) {
        QUuid id;
        for (const QString& name : names) {
            // Only PNG names get a real image. Other files hold a few bytes that are no playable
            // movie, which is enough here because the tests check that an editor exists, not that
            // it loads.
            const QString path = name.endsWith(".png") ? h.png(name) : h.file(name);
            if (!name.endsWith(".png")) {
                QDir().mkpath(h.captures);
                QFile f(path);
                f.open(QIODevice::WriteOnly);
                f.write("movie");
            }
            id = h.shelf().add(path, id.isNull() ? std::nullopt : std::optional<QUuid>(id), ThoughtBucket::draft);
        }
        return id;
    }

    StudioHarness h;
    Studio& s = *h.studio;
};

}  // namespace

TEST_F(StudioOpening, ChoosesThePosition) {
    const QUuid id = thoughtWith({"a.png", "b.png", "c.png"});
    s.open(id, true, 0);
    // The true flag picks the last capture whatever index is passed, so three captures give 2.
    // Without it, an index out of range such as 5 or -1 falls back to 0 and is not clamped to the
    // nearest end.
    EXPECT_EQ(s.index(), 2);
    EXPECT_EQ(s.page(), Page::editor);
    EXPECT_EQ(s.picked(), QSet<QUuid>{id});
    s.open(id, false, 5);
    EXPECT_EQ(s.index(), 0);
    s.open(id, false, -1);
    EXPECT_EQ(s.index(), 0);
    s.open(id, false, 1);
    EXPECT_EQ(s.index(), 1);
}

TEST_F(StudioOpening, UnknownThoughtChangesNothing) {
    s.setPage(Page::shelf);
    s.open(QUuid::createUuid(), true, 0);
    EXPECT_EQ(s.page(), Page::shelf);
    EXPECT_TRUE(s.selected().isNull());
}

TEST_F(StudioOpening, StillWithoutSidecarHasAnEmptyInkAndNoStatus) {
    const QUuid id = thoughtWith({"a.png"});
    s.setInfo("old");
    s.open(id, false, 0);
    // Opening clears the old status line, whereas stepping to another capture leaves it, as
    // StepOnKeepsTheStatusLine checks.
    EXPECT_EQ(s.info(), "");
    EXPECT_EQ(s.still().marks().size(), 0);
    EXPECT_FALSE(s.hasEditor());
    EXPECT_EQ(s.pictureSize(), QSizeF(30, 60));  // from the header before the pixels
    EXPECT_TRUE(waitUntil([&] { return !s.picture().isNull(); }));
    EXPECT_TRUE(StillImageCache::shared().contains(h.file("a.png")));
}

TEST_F(StudioOpening, UnreadableSidecarSaysSoAndMakesNoEditor) {
    const QUuid id = thoughtWith({"a.png", "m.mp4"});
    QFile(h.file("a.json")).open(QIODevice::WriteOnly);
    {
        QFile f(h.file("a.json"));
        f.open(QIODevice::WriteOnly);
        f.write("{ broken");
    }
    {
        QFile f(h.file("m.json"));
        f.open(QIODevice::WriteOnly);
        f.write(R"({"marks":[]})");  // no "voice"
    }
    s.open(id, false, 0);
    EXPECT_EQ(s.info(), "Can’t read saved marks.");
    EXPECT_EQ(s.still().marks().size(), 0);
    // Cleared so that the message expected next can only come from the recording's own sidecar.
    s.setInfo({});
    s.selectCapture(1);
    EXPECT_EQ(s.info(), "Can’t read saved marks.");
    EXPECT_FALSE(s.hasEditor());
}

TEST_F(StudioOpening, StepOnKeepsTheStatusLine) {
    const QUuid id = thoughtWith({"a.png", "b.png"});
    {
        QFile f(h.file("a.json"));
        f.open(QIODevice::WriteOnly);
        f.write("{ broken");
    }
    s.open(id, false, 0);
    s.selectCapture(1);
    // b.png has no sidecar and so nothing to report; the message from a.png must not be wiped by
    // the step.
    EXPECT_EQ(s.info(), "Can’t read saved marks.");
}

TEST_F(StudioOpening, NarratedStillAndRecordingOpenInTheEditor) {
    const QUuid id = thoughtWith({"a.png", "m.mp4"});
    ClipTimeline narrated;
    // The named WAV is not created: a voice entry in the sidecar is enough to open a still in the
    // editor.
    narrated.voice = {ClipTimeline::Voice{0, "a-voice.wav"}};
    ASSERT_TRUE(narrated.save(h.file("a.png")).ok());
    s.open(id, false, 0);
    EXPECT_TRUE(s.hasEditor());
    EXPECT_TRUE(waitUntil([&] { return !s.picture().isNull(); }));
    s.selectCapture(1);
    EXPECT_TRUE(s.hasEditor());
    EXPECT_TRUE(s.picture().isNull());
    EXPECT_EQ(s.editor()->file(), h.file("m.mp4"));
}

TEST_F(StudioOpening, CachedStillShowsAtOnce) {
    const QUuid id = thoughtWith({"a.png"});
    // The file on disk is 30 by 60, so a size of 7 by 9 proves that the picture came from the
    // cache.
    QImage image(7, 9, QImage::Format_ARGB32_Premultiplied);
    // The last argument is the size in bytes: 7 * 9 = 63 pixels of 4 bytes each, 252 in all.
    StillImageCache::shared().insert(h.file("a.png"), image, 4 * 63);
    s.open(id, false, 0);
    EXPECT_EQ(s.picture().size(), QSize(7, 9));
    EXPECT_EQ(s.pictureSize(), QSizeF(7, 9));
}

TEST_F(StudioOpening, SteppingQuicklyNeverShowsAnEarlierPicture) {
    const QUuid id = thoughtWith({"a.png", "b.png", "c.png"});
    // Each file is rewritten in a size of its own, so the size of the final picture tells which
    // file it came from.
    h.png("a.png", {11, 11});
    h.png("b.png", {22, 22});
    h.png("c.png", {33, 33});
    s.open(id, false, 0);
    s.selectCapture(1);
    s.selectCapture(2);
    EXPECT_TRUE(waitUntil([&] { return !s.picture().isNull(); }));
    // Gives a slow load of a.png or b.png time to arrive, which would replace the picture if it
    // were not dropped.
    spinFor(50);
    EXPECT_EQ(s.picture().size(), QSize(33, 33));
}

TEST_F(StudioOpening, PrefetchesTheStillNeighbours) {
    const QUuid id = thoughtWith({"a.png", "b.png", "m.mp4", "d.png"});
    s.open(id, false, 1);
    EXPECT_TRUE(waitUntil([&] { return StillImageCache::shared().contains(h.file("a.png")); }));
    EXPECT_TRUE(waitUntil([&] { return StillImageCache::shared().contains(h.file("b.png")); }));
    // From index 1 the neighbours are 0 and 2. The one at 2 is a movie and has no still to fetch,
    // and d.png at 3 is one step too far.
    EXPECT_FALSE(StillImageCache::shared().contains(h.file("d.png")));
    StillImageCache::shared().removeAll();
    s.selectCapture(3);
    spinFor(100);
    // Stepping wraps around the ends but prefetching does not: from the last capture, a.png is not
    // treated as a neighbour.
    EXPECT_FALSE(StillImageCache::shared().contains(h.file("a.png")));
}

TEST_F(StudioOpening, GalleryMemory) {
    const QUuid shelved = h.shelf().add(h.png("s.png"), std::nullopt, ThoughtBucket::shelf);
    s.browse(Page::shelf);
    s.open(shelved, false, 0);
    s.action("back");
    EXPECT_EQ(s.page(), Page::shelf);
    EXPECT_EQ(s.selected(), shelved);
    s.action("back");
    EXPECT_EQ(s.page(), Page::home);
}

TEST_F(StudioOpening, SelectCaptureIgnoresWhatDoesNotApply) {
    const QUuid id = thoughtWith({"a.png", "b.png"});
    s.open(id, false, 0);
    s.selectCapture(0);
    s.selectCapture(7);
    s.selectCapture(-1);
    EXPECT_EQ(s.index(), 0);
    // On any page but the editor even a valid index must be ignored; the three calls before it
    // fail on the index alone.
    s.setPage(Page::shelf);
    s.selectCapture(1);
    EXPECT_EQ(s.index(), 0);
}

namespace {

// A sidecar of `taps` one-point marks beside `name`, large enough to be read off the main thread.
QList<ClipTimeline::Mark> writeTaps(const QString& media, int taps) {
    ClipTimeline timeline;
    // The remainders keep both coordinates below 1. 997 and 991 are primes, so a pair repeats only
    // after 997 * 991 = 988027 marks, and the 300000 used below are all different.
    for (int i = 0; i < taps; ++i)
        timeline.marks.append(
            ClipTimeline::Mark{{ClipTimeline::Sample{{(i % 997) / 997.0, (i % 991) / 991.0}, 0}}, {}});
    EXPECT_TRUE(timeline.save(media).ok());
    return timeline.marks;
}

}  // namespace

TEST_F(StudioOpening, LargeSidecarLoadsWhileTheEditorKeepsTurning) {
    struct Case {
        const char* name;
        bool drawWhileLoading;
        bool openAnotherWhileLoading;
    };
    const Case cases[] = {
        {"marks show once read", false, false},
        {"marks drawn meanwhile join the saved ones", true, false},
        {"another file opened meanwhile never shows them", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StillImageCache::shared().removeAll();
        const QUuid id = thoughtWith({"a.png", "b.png"});
        const QList<ClipTimeline::Mark> saved = writeTaps(h.file("a.png"), 300000);
        // A smaller sidecar would be read inside open(), and the test would then say nothing about
        // loading in the background.
        ASSERT_GE(QFileInfo(h.file("a.json")).size(), Studio::kSidecarReadInline);

        QElapsedTimer clock;
        qint64 last = 0;
        qint64 latest = 0;
        QTimer ticks;
        ticks.setInterval(10);
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            // Keeps the longest gap between two ticks, which is how long the event loop was
            // blocked. Ticks at 10, 20 and 320 ms would leave 300.
            latest = std::max(latest, clock.elapsed() - last);
            last = clock.elapsed();
        });
        clock.start();
        ticks.start();
        s.open(id, false, 0);
        EXPECT_EQ(s.still().marks().size(), 0) << "read before the open call returned";
        if (c.drawWhileLoading) {
            s.still().begin({0.5, 0.5});
            s.still().finish();
            s.saveInk();  // must not write over the sidecar still being read
            EXPECT_EQ(ClipTimeline::load(h.file("a.png"))->marks.size(), saved.size());
        }
        if (c.openAnotherWhileLoading) {
            s.selectCapture(1);
            // Long enough for the read of a.png to finish and, if its result were not dropped, to
            // put its marks on b.png.
            spinFor(1500);
            ticks.stop();
            EXPECT_EQ(s.still().marks().size(), 0);
            EXPECT_EQ(s.currentFile(), h.file("b.png"));
        } else {
            // With a mark drawn meanwhile this is 300000 + 1 = 300001, otherwise 300000.
            const qsizetype expected = saved.size() + (c.drawWhileLoading ? 1 : 0);
            EXPECT_TRUE(waitUntil([&] { return s.still().marks().size() == expected; }, 20000));
            ticks.stop();
            // The saved marks keep their order at the front, and the one drawn during the load
            // comes after them.
            EXPECT_EQ(s.still().marks().mid(0, saved.size()), saved);
            EXPECT_TRUE(waitUntil([&] { return !s.picture().isNull(); }));
            // The save held back during the load must have followed by now, so a reader finds the
            // saved and the new marks together.
            EXPECT_EQ(ClipTimeline::load(h.file("a.png"))->marks.size(), expected);
        }
        // Drawing saves the whole sidecar on this thread, so only the plain loads are timed.
        if (!c.drawWhileLoading) {
            EXPECT_LT(latest, 1000) << "the main thread stood still while the sidecar was read";
        }
        QFile::remove(h.file("a.json"));
    }
}
