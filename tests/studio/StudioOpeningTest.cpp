#include "StudioHarness.h"
#include "studio/StillImageCache.h"

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

class StudioOpening : public ::testing::Test {
protected:
    void SetUp() override { StillImageCache::shared().removeAll(); }

    QUuid thoughtWith(const QStringList& names) {
        QUuid id;
        for (const QString& name : names) {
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
    EXPECT_EQ(s.info(), "Can’t read saved marks.");
}

TEST_F(StudioOpening, NarratedStillAndRecordingOpenInTheEditor) {
    const QUuid id = thoughtWith({"a.png", "m.mp4"});
    ClipTimeline narrated;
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
    QImage image(7, 9, QImage::Format_ARGB32_Premultiplied);
    StillImageCache::shared().insert(h.file("a.png"), image, 4 * 63);
    s.open(id, false, 0);
    EXPECT_EQ(s.picture().size(), QSize(7, 9));
    EXPECT_EQ(s.pictureSize(), QSizeF(7, 9));
}

TEST_F(StudioOpening, SteppingQuicklyNeverShowsAnEarlierPicture) {
    const QUuid id = thoughtWith({"a.png", "b.png", "c.png"});
    h.png("a.png", {11, 11});
    h.png("b.png", {22, 22});
    h.png("c.png", {33, 33});
    s.open(id, false, 0);
    s.selectCapture(1);
    s.selectCapture(2);
    EXPECT_TRUE(waitUntil([&] { return !s.picture().isNull(); }));
    spinFor(50);
    EXPECT_EQ(s.picture().size(), QSize(33, 33));
}

TEST_F(StudioOpening, PrefetchesTheStillNeighbours) {
    const QUuid id = thoughtWith({"a.png", "b.png", "m.mp4", "d.png"});
    s.open(id, false, 1);
    EXPECT_TRUE(waitUntil([&] { return StillImageCache::shared().contains(h.file("a.png")); }));
    EXPECT_TRUE(waitUntil([&] { return StillImageCache::shared().contains(h.file("b.png")); }));
    EXPECT_FALSE(StillImageCache::shared().contains(h.file("d.png")));
    StillImageCache::shared().removeAll();
    s.selectCapture(3);
    spinFor(100);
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
    s.setPage(Page::shelf);
    s.selectCapture(1);
    EXPECT_EQ(s.index(), 0);
}
