#include "media/EditList.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <functional>

using namespace glimmet::media;

namespace {

MediaTime s(double seconds) { return *MediaTime::fromSeconds(seconds, 60000); }
constexpr MediaTime kSlice = MediaTime::fraction(1, 600);

TEST(MediaTimeTest, RoundsAtItsTimescaleAndStaysExact) {
    EXPECT_EQ(MediaTime::fromSeconds(9.5, 60000)->ticks, 2'280'000);
    EXPECT_EQ(MediaTime::fromSeconds(1.0 / 30, 60000)->ticks, 8000);
    EXPECT_EQ(MediaTime::fraction(1, 60).ticks, 4000);
    // 0.1 s at 48000 Hz is 4800 frames, 24000 ticks; a tenth of a frame more rounds away.
    EXPECT_EQ(MediaTime::fromSeconds(0.1 + 0.1 / 48000, 48000)->ticks, 24000);
    EXPECT_EQ(MediaTime::fromSeconds(0.1, 48000)->frames(48000), 4800);
    // 1/30 + 1.0 + 2.5 adds up to the tick.
    EXPECT_EQ((MediaTime::fraction(1, 30) + s(1.0) + s(2.5)).ticks, 8000 + 840'000);
    EXPECT_FALSE(MediaTime::fromSeconds(std::nan(""), 60000));
    EXPECT_FALSE(MediaTime::fromSeconds(1.0, 7));
}

struct EditCase {
    const char* name;
    std::function<void(EditList&)> edit;
    MediaTime duration;
    // Composed time, source time shown there.
    QList<std::pair<MediaTime, MediaTime>> shown;
};

class EditListCases : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditListCases, MapsComposedToSourceTime) {
    const EditCase& c = GetParam();
    EditList list;
    ASSERT_TRUE(list.insert(MediaTime{}, s(10), MediaTime{}));
    c.edit(list);
    EXPECT_EQ(list.duration(), c.duration);
    for (const auto& [composed, source] : c.shown) {
        EXPECT_EQ(list.sourceTime(composed), source) << "at " << composed.seconds();
    }
    // Segments stay end to end from 0.
    MediaTime at;
    for (const auto& segment : list.segments()) {
        EXPECT_EQ(segment.at, at);
        EXPECT_GT(segment.duration.ticks, 0);
        at = segment.end();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Edits, EditListCases,
    ::testing::Values(
        EditCase{"plain", [](EditList&) {}, s(10), {{s(0), s(0)}, {s(3.25), s(3.25)}, {s(10), s(10)}, {s(-1), s(0)}}},
        // A hold: the 1/600 s slice at 4 s plays for 1.5 s more; afterwards the movie runs on.
        EditCase{"hold",
                 [](EditList& l) { ASSERT_TRUE(l.scale(s(4), kSlice, kSlice + s(1.5))); },
                 s(11.5),
                 {{s(3.9), s(3.9)}, {s(4.0), s(4.0)}, {s(5.0), s(4.0) + MediaTime{266}}, {s(7.0), s(5.5)}}},
        // A freeze: the motion from 2 s to 3 s is taken out and the slice at 2 s fills its place.
        EditCase{"freeze",
                 [](EditList& l) {
                     ASSERT_TRUE(l.remove(s(2) + kSlice, s(3) - s(2) - kSlice));
                     ASSERT_TRUE(l.scale(s(2), kSlice, s(1)));
                 },
                 s(10),
                 {{s(2.0), s(2.0)}, {s(2.999), s(2.0) + MediaTime{399}}, {s(3.0), s(3.0)}, {s(9.0), s(9.0)}}},
        // A second hold inside the first splits the stretched slice; both keep showing 4 s.
        EditCase{"hold inside a hold",
                 [](EditList& l) {
                     ASSERT_TRUE(l.scale(s(4), kSlice, kSlice + s(1.5)));
                     ASSERT_TRUE(l.scale(s(5), kSlice, kSlice + s(1)));
                 },
                 s(12.5),
                 {{s(4.5), s(4.0) + MediaTime{133}}, {s(5.5), s(4.0) + MediaTime{266}}, {s(8.0), s(5.5)}}},
        // The still rule: the whole clip stretched, so every time shows its share.
        EditCase{"whole clip scaled",
                 [](EditList& l) { ASSERT_TRUE(l.scale(s(0), s(10), s(20))); },
                 s(20),
                 {{s(10), s(5)}, {s(19.99), s(9.995)}}},
        EditCase{"insert before",
                 [](EditList& l) { ASSERT_TRUE(l.insert(s(2), s(1), s(0))); },
                 s(11),
                 {{s(0.5), s(2.5)}, {s(1), s(0)}, {s(11), s(10)}}}),
    CaseName());

TEST(EditListTest, RefusesRangesOutsideTheList) {
    EditList list;
    EXPECT_FALSE(list.scale(s(0), s(1), s(2)));
    ASSERT_TRUE(list.insert(MediaTime{}, s(10), MediaTime{}));
    EXPECT_FALSE(list.insert(MediaTime{}, s(1), s(11)));
    EXPECT_FALSE(list.scale(s(9.5), s(1), s(2)));
    EXPECT_FALSE(list.scale(s(1), s(1), MediaTime{}));
    EXPECT_FALSE(list.remove(s(-1), s(1)));
    EXPECT_EQ(list.duration(), s(10));
    EXPECT_EQ(list.segments().size(), 1);
}

}  // namespace
