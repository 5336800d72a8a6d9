#include "store/CaptureBadges.h"
#include "store/ThoughtShelf.h"

#include "support/QtWait.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

ClipTimeline::Mark mark(std::initializer_list<double> times, std::optional<double> end = std::nullopt) {
    ClipTimeline::Mark m;
    for (double t : times) m.samples.append({QPointF(0.5, 0.5), t});
    m.end = end;
    return m;
}

ClipTimeline withMarks(QList<ClipTimeline::Mark> marks, std::optional<double> trimStart = std::nullopt,
                       std::optional<double> trimEnd = std::nullopt) {
    ClipTimeline t;
    t.marks = std::move(marks);
    t.trimStart = trimStart;
    t.trimEnd = trimEnd;
    return t;
}

ClipTimeline narrated(QList<ClipTimeline::Mark> marks) {
    ClipTimeline t = withMarks(std::move(marks));
    t.voice = {{0, QStringLiteral("a-voice.wav")}};
    return t;
}

}  // namespace

TEST(CaptureBadges, FromNameAndTimeline) {
    struct Case {
        const char* name;
        const char* file;
        ClipTimeline timeline;
        CaptureBadges badges;
    };
    const Case cases[] = {
        {"plain still", "a.png", {}, {false, false, false}},
        {"narrated still without marks", "a.png", narrated({}), {true, true, false}},
        // A narrated still judges marks by the video rule: a stroke that ends before its second point shows nothing.
        {"narrated still, mark gone before it shows", "a.png", narrated({mark({0, 2}, 1)}), {true, true, false}},
        {"narrated still, persistent mark", "a.png", narrated({mark({0})}), {true, true, true}},
        {"still, ended mark", "a.png", withMarks({mark({0}, 1)}), {false, false, false}},
        {"still, persistent mark", "a.png", withMarks({mark({0}, 1), mark({})}), {false, false, true}},
        {"movie", "a.mp4", {}, {true, false, false}},
        {"upper-case extension is no movie", "a.MP4", {}, {false, false, false}},
        {"movie, mark before trim start", "a.mp4", withMarks({mark({1, 2}, 3)}, 5), {true, false, false}},
        {"movie, mark after trim start", "a.mp4", withMarks({mark({1, 2}, 6)}, 5), {true, false, true}},
        {"movie, tap after trim end", "a.mp4", withMarks({mark({10})}, std::nullopt, 8), {true, false, false}},
        {"movie, tap before trim end", "a.mp4", withMarks({mark({7})}, std::nullopt, 8), {true, false, true}},
        {"movie, trim end before start", "a.mp4", withMarks({mark({0}), mark({7})}, 6, 4), {true, false, false}},
        {"movie, mark without samples", "a.mp4", withMarks({ClipTimeline::Mark{}}), {true, false, false}},
        {"movie, untrimmed tap", "a.mp4", withMarks({mark({3})}), {true, false, true}},
    };
    for (const Case& c : cases) EXPECT_EQ(captureBadges(QString::fromUtf8(c.file), c.timeline), c.badges) << c.name;
}

TEST(CaptureBadges, StoreReadsSidecarsAgainOnlyAfterTheirOwnSave) {
    TempFolder dir;
    ThoughtShelf shelf(dir.path());
    const QString png = QStringLiteral("a.png");
    const QString other = QStringLiteral("b.png");
    EXPECT_EQ(shelf.badges(png), (CaptureBadges{false, false, false}));

    ASSERT_TRUE(narrated({mark({0})}).save(dir.file(png)));
    ASSERT_TRUE(withMarks({mark({0})}).save(dir.file(other)));
    EXPECT_EQ(shelf.badges(png), (CaptureBadges{true, true, true}));
    EXPECT_EQ(shelf.badges(other), (CaptureBadges{false, false, true}));

    // Changed behind the store's back, without a save: a save of any other sidecar reads neither again,
    // so both cached entries hold.
    dir.write(QStringLiteral("a.json"), "not json");
    dir.write(QStringLiteral("b.json"), "not json");
    ASSERT_TRUE(ClipTimeline{}.save(dir.file(QStringLiteral("elsewhere.png"))));
    EXPECT_EQ(shelf.badges(png), (CaptureBadges{true, true, true}));
    EXPECT_EQ(shelf.badges(other), (CaptureBadges{false, false, true}));

    // A save through the movie of the same name is a save of the same sidecar: only that one is read.
    ASSERT_TRUE(ClipTimeline{}.save(dir.file(QStringLiteral("a.mp4"))));
    EXPECT_EQ(shelf.badges(png), (CaptureBadges{false, false, false}));
    EXPECT_EQ(shelf.badges(other), (CaptureBadges{false, false, true}));
}

TEST(CaptureBadges, AThoughtCombinesItsFilesAndMemos) {
    TempFolder dir;
    ThoughtShelf shelf(dir.path());
    Thought t;
    t.files = {QStringLiteral("a.png")};
    t.voice = {QStringLiteral("memo.wav")};
    EXPECT_EQ(shelf.badges(t), (CaptureBadges{false, true, false}));

    Thought empty;
    empty.files = {};
    EXPECT_EQ(shelf.badges(empty), (CaptureBadges{false, false, false}));

    Thought mixed;
    mixed.files = {QStringLiteral("s.png"), QStringLiteral("m.mp4")};
    ASSERT_TRUE(withMarks({mark({0})}).save(dir.file(QStringLiteral("s.png"))));
    EXPECT_EQ(shelf.badges(mixed), (CaptureBadges{true, false, true}));

    // The combined entry is keyed by the revision: content changes without a new revision are not seen.
    mixed.voice = {QStringLiteral("memo.wav")};
    EXPECT_EQ(shelf.badges(mixed), (CaptureBadges{true, false, true}));
    mixed.revision = QUuid::createUuid();
    EXPECT_EQ(shelf.badges(mixed), (CaptureBadges{true, true, true}));
}

namespace {

// Enough taps that the sidecar is larger than what the views read at once; hidden ones end before
// they show. With a narration when `voiced`.
ClipTimeline manyTaps(int count, bool hidden = false, bool voiced = false) {
    ClipTimeline timeline;
    for (int i = 0; i < count; ++i)
        timeline.marks.append(mark({0.25 + 0.001 * i}, hidden ? std::optional(0.1) : std::nullopt));
    if (voiced) timeline.voice = {{0, QStringLiteral("m-voice-1.wav")}};
    return timeline;
}

}  // namespace

TEST(CaptureBadges, TheViewsHaveALargeSidecarReadOffTheMainThreadAndTheNewestSaveWins) {
    struct Case {
        const char* name;
        ClipTimeline saved;
        // Saved right after the first question, while its read is likely still under way.
        std::optional<ClipTimeline> savedAgain;
        bool readAtOnce;
        CaptureBadges badges;
    };
    const Case cases[] = {
        {"no sidecar", {}, std::nullopt, true, {true, false, false}},
        {"a small sidecar", withMarks({mark({1})}), std::nullopt, true, {true, false, true}},
        {"a large sidecar", manyTaps(4000), std::nullopt, false, {true, false, true}},
        {"a large sidecar saved again with marks and a voice",
         manyTaps(4000, true),
         manyTaps(5000, false, true),
         false,
         {true, true, true}},
        {"a large sidecar saved again with a voice and no marks",
         manyTaps(4000),
         manyTaps(5000, true, true),
         false,
         {true, true, false}},
    };
    using Read = ThoughtShelf::BadgeRead;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        ThoughtShelf shelf(dir.path());
        const QString movie = QStringLiteral("m.mp4");
        if (c.saved.needsRender()) {
            ASSERT_TRUE(c.saved.save(dir.file(movie)));
        }
        ASSERT_EQ(QFileInfo(dir.file(QStringLiteral("m.json"))).size() > ThoughtShelf::kBadgesReadAtOnce,
                  !c.readAtOnce);
        Thought thought;
        thought.files = {movie};
        int reads = 0;
        QObject::connect(&shelf, &ThoughtShelf::badgesRead, [&reads] { ++reads; });

        const CaptureBadges first = shelf.badges(thought, Read::inBackground);
        if (c.readAtOnce) {
            EXPECT_EQ(first, c.badges);
        } else {
            // Meanwhile the capture shows what a movie without a sidecar shows.
            EXPECT_EQ(first, (CaptureBadges{true, false, false}));
            EXPECT_EQ(shelf.badges(movie, Read::inBackground), first);
        }
        if (c.savedAgain) {
            ASSERT_TRUE(c.savedAgain->save(dir.file(movie)));
        }
        if (!c.readAtOnce) {
            ASSERT_TRUE(waitUntil([&] { return shelf.badges(thought, Read::inBackground) == c.badges; }));
            EXPECT_GT(reads, 0);
        }
        EXPECT_EQ(shelf.badges(thought), c.badges);
        EXPECT_EQ(shelf.badges(movie), c.badges);
        // Asked for at once by a store that has read nothing yet, the answer is the same.
        ThoughtShelf fresh(dir.path());
        EXPECT_EQ(fresh.badges(thought), c.badges);
    }
}
