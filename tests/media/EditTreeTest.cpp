/*
 * Checks EditTree against EditList as the reference: both get the same edits, and their answers,
 * durations and segments are compared after each one. The edits come from a table of named cases
 * and from a generated run of 600. Both kinds go through expectSameAsList, which starts from one
 * ten-second clip and stops at the first difference.
 */
#include "media/EditTree.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <random>

using namespace glimmet::media;

namespace {

// Rounds to a 1/60000 s step, which is 4 ticks, so s(1.5) is 360000 ticks. The result is
// dereferenced unchecked, so pass only times that fromSeconds accepts.
MediaTime s(double seconds) { return *MediaTime::fromSeconds(seconds, 60000); }
// 400 ticks, as a second has 240000.
constexpr MediaTime kSlice = MediaTime::fraction(1, 600);

// The fields hold the arguments in call order. For insert they are source start, duration and
// place in the clip; for scale, start, duration and new duration. A remove takes only start and
// duration and leaves c at zero.
struct Edit {
    enum Kind { insert, scale, remove } kind;
    MediaTime a, b, c = {};
};

// Runs the edits on both and expects the same answers and the same segments after every one.
void expectSameAsList(const QList<Edit>& edits) {
    EditList list;
    ASSERT_TRUE(list.insert(MediaTime{}, s(10), MediaTime{}));
    // The tree is filled from the list only here; from now on each is edited on its own.
    EditTree tree(list);
    for (qsizetype i = 0; i < edits.size(); ++i) {
        const Edit& e = edits.at(i);
        bool byList = false, byTree = false;
        switch (e.kind) {
            case Edit::insert:
                byList = list.insert(e.a, e.b, e.c);
                byTree = tree.insert(e.a, e.b, e.c);
                break;
            case Edit::scale:
                byList = list.scale(e.a, e.b, e.c);
                byTree = tree.scale(e.a, e.b, e.c);
                break;
            case Edit::remove:
                byList = list.remove(e.a, e.b);
                byTree = tree.remove(e.a, e.b);
                break;
        }
        // Refusals must agree too. Stopping here matters because later edits would run on lists
        // that already differ.
        ASSERT_EQ(byTree, byList) << "edit " << i;
        ASSERT_EQ(tree.duration(), list.duration()) << "edit " << i;
        ASSERT_EQ(tree.list(), list) << "edit " << i;
    }
}

// Each edit works on the result of the ones before, so its times count on the clip as already
// edited.
struct TreeCase {
    const char* name;
    QList<Edit> edits;
};

class EditTreeCases : public ::testing::TestWithParam<TreeCase> {};

TEST_P(EditTreeCases, EditsAsTheFlatListDoes) { expectSameAsList(GetParam().edits); }

// In the shrinking case, 7 ticks at 1 s become 13, and the first 3 of those become 5, leaving
// pieces of 5 and 10. The last edit then takes 1 + 5 + 10 + 4 = 20 ticks from four segments down
// to 2 ticks, which cannot give each a whole tick.
INSTANTIATE_TEST_SUITE_P(
    Edits, EditTreeCases,
    ::testing::Values(
        TreeCase{"hold", {{Edit::scale, s(4), kSlice, kSlice + s(1.5)}}},
        TreeCase{"freeze", {{Edit::remove, s(2) + kSlice, s(1) - kSlice}, {Edit::scale, s(2), kSlice, s(1)}}},
        TreeCase{"hold inside a hold",
                 {{Edit::scale, s(4), kSlice, kSlice + s(1.5)}, {Edit::scale, s(5), kSlice, kSlice + s(1)}}},
        TreeCase{"whole clip scaled", {{Edit::scale, s(0), s(10), s(20)}}},
        // Rounding leaves an empty segment, which is dropped.
        TreeCase{"range over several segments shrunk",
                 {{Edit::scale, s(1), MediaTime{7}, MediaTime{13}},
                  {Edit::scale, s(1), MediaTime{3}, MediaTime{5}},
                  {Edit::scale, s(1) - MediaTime{1}, MediaTime{20}, MediaTime{2}}}},
        TreeCase{"insert before, between and at the end",
                 {{Edit::insert, s(2), s(1), s(0)},
                  {Edit::insert, s(3), s(0.5), s(4)},
                  {Edit::insert, s(0), s(1), s(11.5)}}},
        TreeCase{"remove everything but the ends", {{Edit::remove, MediaTime{1}, s(10) - MediaTime{2}}}},
        TreeCase{"refused edits change nothing",
                 {{Edit::scale, s(9.5), s(1), s(2)},
                  {Edit::scale, s(1), s(1), MediaTime{}},
                  {Edit::scale, s(-1), s(1), s(2)},
                  {Edit::remove, s(-1), s(1)},
                  {Edit::remove, s(1), MediaTime{}},
                  {Edit::insert, MediaTime{}, s(1), s(11)},
                  {Edit::insert, MediaTime{}, MediaTime{}, s(1)}}}),
    CaseName());

// Many edits anywhere on the clip, ticks not on any timescale, as a long sidecar makes them.
TEST(EditTreeTest, ManyEditsAnywhereMatchTheFlatList) {
    // The fixed seed repeats the same edits on each run with the same standard library.
    std::mt19937 random(7);
    QList<Edit> edits;
    MediaTime length = s(10);
    for (int i = 0; i < 600; ++i) {
        const auto anywhere = [&](MediaTime within) {
            return MediaTime{std::uniform_int_distribution<std::int64_t>(0, within.ticks)(random)};
        };
        const MediaTime start = anywhere(length);
        // At least one tick, since empty ranges are refused, and at most 3000, which is 1/80 s.
        const MediaTime span{std::uniform_int_distribution<std::int64_t>(1, 3000)(random)};
        switch (i % 5) {
            case 0:
            case 1: edits.append({Edit::scale, start, span, span + anywhere(s(2))}); break;
            // The added tick keeps the new length above zero, which scale would refuse.
            case 2: edits.append({Edit::scale, start, span, MediaTime{1} + anywhere(span)}); break;
            case 3: edits.append({Edit::remove, start, span}); break;
            case 4: edits.append({Edit::insert, anywhere(s(10)), span, start}); break;
        }
        // The exact length does not matter: edits past the end are refused by both.
        length = length + s(0.5);
    }
    expectSameAsList(edits);
}

}  // namespace
