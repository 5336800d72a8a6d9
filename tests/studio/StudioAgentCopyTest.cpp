/*
 * Copies shelved screenshots the way a gallery card does, then checks what lands on the harness's
 * pasteboard and what the pill says. A copy with details is prepared in the background: sharing
 * shows the pill at once, and the package is written later unless something got in the way. The
 * tests therefore look at the state right after sharing, act or wait, and look again. The cases
 * cover an option turned off, a pasteboard changed meanwhile, a newer copy, a thought edited
 * during the work and a pill that is switched off.
 */
#include "StudioHarness.h"

#include "sharing/ShareShelf.h"
#include "store/AppSettings.h"
#include "studio/PillTexts.h"
#include "support/QtWait.h"
#include "support/StillMark.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

class StudioAgentCopy : public ::testing::Test {
protected:
    void SetUp() override { h.settings->setIncludeAgentDetails(true); }

    // A shelved screenshot, with a tap when `marked`.
    QUuid thought(const QString& name, bool marked, const QString& note = {}) {
        const QString path = h.png(name, {1179, 2556});
        if (marked) {
            ClipTimeline timeline;
            // The position is a fraction of the picture: (0.5, 0.25) of 1179 × 2556 is (589.5,
            // 639), which the copied text gives as "Tap at (589, 639)".
            timeline.marks = {stillMark({{0.5, 0.25}})};
            EXPECT_TRUE(timeline.save(path).ok());
        }
        const QUuid id = h.shelf().add(path, std::nullopt, ThoughtBucket::draft);
        h.shelf().move({id}, ThoughtBucket::shelf, h.clock->date());
        if (!note.isEmpty()) h.shelf().editNote(id, note);
        return id;
    }
    // As a gallery card's copy does; a shared thought leaves the shelf page, so later shares name it.
    void shareCard(const QUuid& id, bool alternate = false) {
        s.browse(Page::shelf);
        s.selectCard(id, false, false);
        s.shareAndCollapse(QSet<QUuid>{id}, true, alternate);
    }
    // Waits for the preparation to end, whether it worked or not, so callers still have to check
    // for success themselves.
    bool prepared() {
        return waitUntil([&] { return !s.pillPreparing(); }, 60000);
    }
    // Reduces each pasteboard item to its file name, or "-" when it has no file, and adds " +
    // text" when it carries text too. One list then checks names, order and where the text went.
    QStringList pasted() const {
        QStringList names;
        for (const PasteboardItem& item : h.pasteboard->items) {
            QString entry = item.filePath ? QFileInfo(*item.filePath).fileName() : QStringLiteral("-");
            if (item.text) entry += QStringLiteral(" + text");
            names.append(entry);
        }
        return names;
    }
    // Fills the pill's state from Studio's own getters, so the wording is checked against what
    // Studio really reports. Fields not set here keep their defaults.
    PillTexts texts() const {
        PillState state;
        state.preparing = s.pillPreparing();
        state.agentCopy = !s.agentIDs().isEmpty();
        state.agentCopyFailed = s.agentCopyFailed();
        state.retryCopy = s.pillRetryCopy();
        state.copied = s.pillCopied();
        state.hasAgentPackage = s.agentPackage().has_value();
        return pillTexts(state);
    }
    // The first eight hex digits of the id in capitals, as they appear in the names of the copied
    // files.
    static QString id8(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper().left(8); }

    StudioHarness h;
    // Bound to an object inside the harness, so it must stay declared after it: members are set up
    // in the order they are declared.
    Studio& s = *h.studio;
};

}  // namespace

TEST_F(StudioAgentCopy, AMarkedCopyCarriesTheDetailsInEitherShape) {
    struct Case {
        bool plainText;
        QStringList pasted;
        const char* name;
    };
    // The star stands for the thought's short id, which is not known until the thought is made. As
    // plain text, the note travels on the same item as the first picture. Otherwise it is a text
    // file of its own, placed first.
    const Case cases[] = {
        {true, {"Glim-*-01-marked.png + text", "Glim-*-01-marked-details-1.png"}, "a.png"},
        {false, {"Glim-*-agent.txt", "Glim-*-01-marked.png", "Glim-*-01-marked-details-1.png"}, "b.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plainText ? "plain text" : "note files");
        h.settings->setCopyNoteAsPlainText(c.plainText);
        const QUuid id = thought(c.name, true, "Fix this");
        s.show();
        shareCard(id);
        EXPECT_EQ(s.page(), Page::pill);
        EXPECT_EQ(s.agentIDs(), QSet<QUuid>{id});
        // Checked before waiting, while the package is still being made.
        EXPECT_EQ(texts().headline, "Preparing details…");
        ASSERT_TRUE(prepared());
        EXPECT_TRUE(s.pillCopied());
        EXPECT_FALSE(s.pillRetryCopy());
        EXPECT_EQ(texts().headline, "Copied for Agent · Ctrl+V");
        QStringList expected = c.pasted;
        expected.replaceInStrings("*", id8(id));
        EXPECT_EQ(pasted(), expected);
        if (c.plainText) {
            EXPECT_EQ(h.pasteboard->items.value(0).text,
                      "Applies to Glim-" + id8(id) + "-01-marked.png.\n\nFix this\n\nGlim-" + id8(id) +
                          "-01-marked.png · 1179×2556 px from top left\nGlim-" + id8(id) +
                          "-01-marked-details-1.png\nA   Tap at (589, 639)");
        }
        // Two files in either shape, the picture and its details. The note's text file is not
        // counted among them.
        EXPECT_EQ(s.agentPackage()->files.size(), 2);
        // Hiding ends the copy and drops the package, so the next round starts without one.
        s.hideCompletely(true, false);
        EXPECT_FALSE(s.agentPackage().has_value());
        EXPECT_TRUE(s.agentIDs().isEmpty());
    }
}

TEST_F(StudioAgentCopy, OptionOrNoMarksMakesItAPlainCopy) {
    const QUuid marked = thought("a.png", true);
    const QUuid unmarked = thought("b.png", false);
    struct Case {
        QUuid id;
        bool includeDetails, alternate, agent;
    };
    // Details go along when the picture is marked and exactly one of the option and the alternate
    // key is on, so the alternate key turns the option around for one copy. An unmarked picture is
    // copied plainly in both of its cases.
    const Case cases[] = {
        {marked, true, true, false},    {marked, false, true, true},    {marked, false, false, false},
        {unmarked, true, false, false}, {unmarked, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.id == marked ? "marked" : "unmarked") << " details " << c.includeDetails
                                        << " alternate " << c.alternate);
        h.settings->setIncludeAgentDetails(c.includeDetails);
        s.show();
        shareCard(c.id, c.alternate);
        EXPECT_EQ(!s.agentIDs().isEmpty(), c.agent);
        ASSERT_TRUE(prepared());
        EXPECT_TRUE(s.pillCopied());
        EXPECT_EQ(pasted().filter("details").isEmpty(), !c.agent);
        s.hideCompletely(true, false);
    }
}

// The package is kept when the user copied something else meanwhile, and a click writes it as it is.
TEST_F(StudioAgentCopy, APasteboardChangedMeanwhileIsLeftAloneUntilTheClick) {
    const QUuid id = thought("a.png", true);
    s.show();
    shareCard(id);
    // Changes the pasteboard after the share but before the package is ready, which is what the
    // finished work must notice.
    h.pasteboard->copyElsewhere();
    const QList<PasteboardItem> elsewhere = h.pasteboard->items;
    ASSERT_TRUE(prepared());
    EXPECT_EQ(h.pasteboard->items, elsewhere);
    EXPECT_FALSE(s.pillCopied());
    EXPECT_TRUE(s.pillRetryCopy());
    ASSERT_TRUE(s.agentPackage().has_value());
    EXPECT_FALSE(s.agentCopyFailed());
    EXPECT_EQ(texts().subline, "Clipboard changed · Click to copy");

    // No wait follows: the kept package is written at once, without being prepared again.
    s.copyPillThought();
    EXPECT_TRUE(s.pillCopied());
    EXPECT_EQ(pasted(), QStringList({"Glim-" + id8(id) + "-01-marked.png + text",
                                     "Glim-" + id8(id) + "-01-marked-details-1.png"}));
    EXPECT_EQ(texts().headline, "Copied for Agent · Ctrl+V");
}

TEST_F(StudioAgentCopy, LeavingThePillOrANewerCopyCancelsSilently) {
    const QUuid first = thought("a.png", true);
    const QUuid second = thought("b.png", true);
    s.show();
    shareCard(first);
    // Back home while preparing: nothing is written, nothing is said.
    const long long count = h.pasteboard->count;
    // Showing the island leaves the pill and cancels the copy. The pause afterwards gives a late
    // result time to do harm, and the unchanged count proves that nothing was written.
    s.show();
    EXPECT_TRUE(s.agentIDs().isEmpty());
    spinFor(300);
    EXPECT_EQ(h.pasteboard->count, count);
    EXPECT_TRUE(s.info().isEmpty());
    EXPECT_FALSE(s.agentPackage().has_value());

    // A second share while the first prepares: only the newer one writes.
    shareCard(first);
    shareCard(second);
    ASSERT_TRUE(prepared());
    // The first share's work could still finish after the second's, so the pause makes sure that
    // it does not overwrite the newer copy.
    spinFor(300);
    EXPECT_EQ(pasted(), QStringList({"Glim-" + id8(second) + "-01-marked.png + text",
                                     "Glim-" + id8(second) + "-01-marked-details-1.png"}));
    EXPECT_EQ(s.agentIDs(), QSet<QUuid>{second});
}

TEST_F(StudioAgentCopy, AFailedPackageOffersARebuild) {
    const QUuid id = thought("a.png", true);
    s.show();
    shareCard(id);
    // Edited while its copies are made: the package is given up.
    h.shelf().editNote(id, "Later");
    ASSERT_TRUE(prepared());
    EXPECT_TRUE(s.agentCopyFailed());
    EXPECT_EQ(texts().headline, "Couldn’t prepare details");
    EXPECT_EQ(texts().subline, "Click Copy to retry");

    // After a failure there is no package to write, so the click starts the preparation over.
    // Compare the changed pasteboard above, where the click just writes.
    s.copyPillThought();
    EXPECT_TRUE(s.pillPreparing());
    EXPECT_EQ(texts().headline, "Preparing details…");
    ASSERT_TRUE(prepared());
    EXPECT_TRUE(s.pillCopied());
    EXPECT_FALSE(s.agentCopyFailed());
    EXPECT_EQ(h.pasteboard->items.value(0).text.value_or(QString()).section(u'\n', 2, 2), "Later");
}

TEST_F(StudioAgentCopy, WithoutThePillASuccessfulCopyDismissesTheIsland) {
    h.settings->setShowCopiedPill(false);
    const QUuid id = thought("a.png", true);
    s.show();
    shareCard(id);
    // The pill still appears while the details are prepared, even with the setting off. It goes
    // away by itself once the copy has succeeded.
    EXPECT_EQ(s.page(), Page::pill);
    ASSERT_TRUE(waitUntil([&] { return s.page() == Page::home; }, 60000));
    EXPECT_EQ(pasted().size(), 2);
    EXPECT_TRUE(s.agentIDs().isEmpty());
}
