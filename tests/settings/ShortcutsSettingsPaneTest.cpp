/*
 * Checks the shortcut reference, from its plain data up to the settings pane that shows it. Key
 * texts split into caps, contexts convert to names and back, and the groups come in a fixed order
 * that the pane's rows are then looked up by. In the pane, the filter's current segment picks a
 * context, and the context decides which groups are shown. Two of the rows also change with the
 * app's chord and settings while the pane is open.
 */
#include "settings/ShortcutsSettingsPane.h"

#include "settings/SegmentedControl.h"
#include "settings/SettingsGroup.h"
#include "settings/ShortcutRow.h"
#include "store/AppSettings.h"
#include "studio/StudioHarness.h"

#include <gtest/gtest.h>

using namespace glimmet;

// Spaces separate caps and a plus sign does not, so "Shift+← Shift+↑" gives two caps. Runs of
// spaces and spaces at the ends must leave no empty caps behind, and an empty text gives an empty
// list.
TEST(ShortcutReference, SplitsKeyTextsIntoCaps) {
    const struct {
        const char* keys;
        QStringList caps;
    } cases[] = {
        {"↩ Ctrl+C C", {"↩", "Ctrl+C", "C"}},
        {"Shift+← Shift+↑ Shift+↓ Shift+→", {"Shift+←", "Shift+↑", "Shift+↓", "Shift+→"}},
        {"Alt+↩", {"Alt+↩"}},
        {"1–9", {"1–9"}},
        {"[ ] \\", {"[", "]", "\\"}},
        {"  Tab   Shift+Tab ", {"Tab", "Shift+Tab"}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(shortcutKeyCaps(QString::fromUtf8(c.keys)), c.caps) << c.keys;
    // The show/hide chord is one cap whatever its label holds.
    EXPECT_EQ((ShortcutReferenceRow{"Show", "Super+Alt K", true}.caps()), QStringList{"Super+Alt K"});
}

// Each name is parsed straight back to the context it came from. Parsing is exact: "all" in lower
// case and the empty name give no context.
TEST(ShortcutReference, ContextsParseOnlyTheirOwnNames) {
    QStringList names;
    for (ShortcutReferenceContext context : kShortcutReferenceContexts) {
        names << shortcutReferenceContextName(context);
        EXPECT_EQ(shortcutReferenceContextFromName(names.last()), context);
    }
    // This order matters beyond the names, because the pane test below uses a segment's index as
    // an index into kShortcutReferenceContexts.
    EXPECT_EQ(names, (QStringList{"All", "Basics", "Live", "Editor", "Shelf"}));
    EXPECT_FALSE(shortcutReferenceContextFromName(QStringLiteral("all")));
    EXPECT_FALSE(shortcutReferenceContextFromName({}));
}

TEST(ShortcutReference, EveryGroupInOrderWithItsGlyph) {
    const auto groups = shortcutReferenceGroups(QStringLiteral("Alt+Space"), true);
    const QList<QPair<QString, GlimmetGlyph>> expected{{"Getting around", GlimmetGlyph::brandMark},
                                                       {"Copy and save", GlimmetGlyph::shelf},
                                                       {"Glimmet", GlimmetGlyph::bolt},
                                                       {"Live and Connect", GlimmetGlyph::screenshot},
                                                       {"While recording", GlimmetGlyph::record},
                                                       {"Editor", GlimmetGlyph::scribble},
                                                       {"Recording review", GlimmetGlyph::play},
                                                       {"Shelf, Shared & Trash", GlimmetGlyph::shelf}};
    // An assertion that stops the test, since the loop indexes both lists by the same i.
    ASSERT_EQ(groups.size(), expected.size());
    for (qsizetype i = 0; i < groups.size(); ++i) {
        EXPECT_EQ(groups[i].title, expected[i].first);
        EXPECT_EQ(groups[i].glyph, expected[i].second);
    }
    // The third field marks the show/hide chord, whose label stays one cap; the ordinary row after
    // it leaves the field out.
    EXPECT_EQ(groups[0].rows[0], (ShortcutReferenceRow{"Show or hide Glimmet from any app", "Alt+Space", true}));
    EXPECT_EQ(groups[6].rows[3], (ShortcutReferenceRow{"Trim start · End · Reset", "[ ] \\"}));
    EXPECT_EQ(groups[3].rows[4].caps(), QStringList{"1–9"});
}

namespace {

// The harness has to stand before the pane: members are built in order and destroyed in reverse,
// so the studio exists before the pane takes a reference to it and outlives the pane.
class ShortcutsSettingsPaneTest : public ::testing::Test {
protected:
    StudioHarness h;
    ShortcutsSettingsPane pane{*h.studio};

    // The indices follow the order of the reference groups, so row(1, 0) is the first line of
    // "Copy and save". The cast gives null for a row of another type, and the tests use the result
    // unchecked.
    ShortcutRow* row(int group, int index) const {
        return qobject_cast<ShortcutRow*>(pane.groups().at(group)->rows().at(index));
    }
};

}  // namespace

TEST_F(ShortcutsSettingsPaneTest, ShowsTheGroupsOfEachSegment) {
    const QStringList all{"Getting around",  "Copy and save", "Glimmet",          "Live and Connect",
                          "While recording", "Editor",        "Recording review", "Shelf, Shared & Trash"};
    EXPECT_EQ(pane.context(), ShortcutReferenceContext::all);
    EXPECT_EQ(pane.filter()->segments(), (QStringList{"All", "Basics", "Live", "Editor", "Shelf"}));
    EXPECT_EQ(pane.filter()->accessibleName(), QStringLiteral("Show shortcuts"));
    EXPECT_EQ(pane.shownGroupTitles(), all);

    // The last case goes back to segment 0, so groups hidden by the earlier segments must also
    // come back, and in their old order.
    const struct {
        int segment;
        QStringList groups;
    } cases[] = {
        {1, {"Getting around", "Copy and save", "Glimmet"}},
        {2, {"Live and Connect", "While recording"}},
        {3, {"Editor", "Recording review"}},
        {4, {"Shelf, Shared & Trash"}},
        {0, all},
    };
    for (const auto& c : cases) {
        pane.filter()->setCurrent(c.segment);
        EXPECT_EQ(pane.context(), kShortcutReferenceContexts[c.segment]);
        EXPECT_EQ(pane.shownGroupTitles(), c.groups) << c.segment;
    }
}

TEST_F(ShortcutsSettingsPaneTest, RowsAreThePaddedReferenceLines) {
    EXPECT_EQ(row(1, 0)->title(), QStringLiteral("Copy and close"));
    EXPECT_EQ(row(1, 0)->caps(), (QStringList{"↩", "Ctrl+C", "C"}));
    EXPECT_EQ(pane.groups()[7]->rows().size(), 12);
    // A single letter sits in a cap 25 wide and 23 high; a longer text must widen it.
    EXPECT_EQ(ShortcutRow::capSize(QStringLiteral("C")), QSizeF(25, 23));
    EXPECT_GT(ShortcutRow::capSize(QStringLiteral("Space")).width(), 25);
}

TEST_F(ShortcutsSettingsPaneTest, TwoRowsFollowTheAppLive) {
    EXPECT_EQ(row(0, 0)->caps(), QStringList{"Alt+Space"});
    EXPECT_EQ(row(1, 1)->title(), QStringLiteral("Copy Without Details"));
    EXPECT_EQ(row(1, 1)->caps(), QStringList{"Alt+↩"});

    h.studio->registerChord(Chord{40, Chord::kControl | Chord::kOption, QStringLiteral("⌃⌥K")});
    // Read right after the change with no wait, so the row must already be updated when
    // registerChord returns. The cap is not the chord's own text: "⌃⌥K" is shown as "Super+Alt+K".
    EXPECT_EQ(row(0, 0)->caps(), QStringList{"Super+Alt+K"});
    h.settings->setIncludeAgentDetails(false);
    EXPECT_EQ(row(1, 1)->title(), QStringLiteral("Copy for Agent"));
}
