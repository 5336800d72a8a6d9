/*
 * Checks copying and saving from the studio: what lands on the pasteboard, which bucket the
 * thought moves to, and what the pill shows meanwhile. A copy of plain pictures finishes at once,
 * while a recording with marks first goes through a render, during which the pill is preparing and
 * the pasteboard or the pill may change. The harness supplies the clock, pasteboard, settings and
 * shell that the tests steer and read. Two table tests cover the label and pill text functions on
 * their own, from hand-built states.
 */
#include "StudioHarness.h"

#include "sharing/MarkedMedia.h"
#include "sharing/ShareShelf.h"
#include "studio/CopyLabels.h"
#include "studio/PillTexts.h"
#include "support/FfmpegRun.h"
#include "support/StillMark.h"

#include <QDirIterator>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

// Starts from a default state and lets the caller change only the fields that matter, so a test
// can ask pillTexts about a state without bringing a studio into it.
PillState pill(const std::function<void(PillState&)>& set) {
    PillState state;
    set(state);
    return state;
}

class StudioCopy : public ::testing::Test {
protected:
    // The first file is added without an id and so founds the thought; each later file is added to
    // the id returned before it. At least one file is required, since the id is dereferenced at
    // the end.
    QUuid thought(const QStringList& files, ThoughtBucket bucket = ThoughtBucket::shelf) {
        std::optional<QUuid> id;
        for (const QString& file : files) id = h.shelf().add(file, id, ThoughtBucket::draft);
        if (bucket != ThoughtBucket::draft) h.shelf().move({*id}, bucket, h.clock->date());
        return *id;
    }
    // A recording whose marks must be rendered before it can be shared.
    static QString markedRecording(const StudioHarness& harness) {
        // ffmpeg does not create missing folders, so the captures folder has to exist before it
        // writes the clip.
        QDir().mkpath(harness.captures);
        const QString path = harness.file(QStringLiteral("r.mp4"));
        const QString error = runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=10", "-t", "1", "-pix_fmt",
                                         "yuv420p", "-c:v", "libx264", "-preset", "veryfast", path});
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        // The marks go into a sidecar saved beside the clip. Callers add the clip to the shelf
        // only afterwards, so the thought has its marks from the start.
        ClipTimeline timeline;
        timeline.marks = {stillMark({{0.2, 0.5}, {0.8, 0.5}})};
        timeline.revision = QUuid::createUuid();
        EXPECT_TRUE(timeline.save(path).ok());
        return path;
    }
    void pick(const QUuid& id) {
        s.browse(Page::shelf);
        s.selectCard(id, false, false);
    }
    // Gives the file names in pasteboard order. An item without a path reads as "text", so a
    // comparison with file names alone also fails when text was pasted along.
    QStringList pasted() const {
        QStringList names;
        for (const PasteboardItem& item : h.pasteboard->items)
            names.append(item.filePath ? QFileInfo(*item.filePath).fileName() : QStringLiteral("text"));
        return names;
    }
    // The first eight hex digits in upper case, as the shared copies carry them: an id starting
    // 1a2b3c4d gives Glim-1A2B3C4D-01.png for its first file.
    static QString id8(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper().left(8); }

    StudioHarness h;
    Studio& s = *h.studio;
};

}  // namespace

TEST_F(StudioCopy, ACopyMovesToSharedAndShowsTheCopiedPill) {
    const QUuid id = thought({h.png("a.png"), h.png("b.png")}, ThoughtBucket::draft);
    s.show();
    // Opened on its second capture: the copy still takes both files, but the saved file is the one
    // that was showing, b.png.
    s.open(id, true, 1);
    EXPECT_EQ(s.copyButtonLabel(), "Copy 2");
    s.action("c");
    EXPECT_EQ(h.shelf().item(id)->bucket, ThoughtBucket::shared);
    EXPECT_EQ(s.page(), Page::pill);
    EXPECT_EQ(s.savedID(), id);
    EXPECT_EQ(s.savedFile(), h.file("b.png"));
    EXPECT_TRUE(s.pillCopied());
    EXPECT_FALSE(s.pillPreparing());
    EXPECT_EQ(pasted(), QStringList({"Glim-" + id8(id) + "-01.png", "Glim-" + id8(id) + "-02.png"}));
    // Just past the five seconds after which a pill that is neither preparing nor hovered goes
    // away.
    h.clock->advance(5.1);
    EXPECT_EQ(s.page(), Page::home);
}

TEST_F(StudioCopy, NothingToCopyChangesNothing) {
    const QUuid id = thought({h.png("a.png")});
    s.show();
    s.shareAndCollapse(QSet<QUuid>{}, true, false);
    // An id the shelf does not hold counts the same as an empty set: no move, no pill, no write.
    s.shareAndCollapse(QSet<QUuid>{QUuid::createUuid()}, true, false);
    EXPECT_EQ(h.shelf().item(id)->bucket, ThoughtBucket::shelf);
    EXPECT_EQ(s.page(), Page::home);
    EXPECT_TRUE(h.pasteboard->items.isEmpty());
}

TEST_F(StudioCopy, WithoutThePillTheIslandHidesAtOnce) {
    h.settings->setShowCopiedPill(false);
    const QUuid id = thought({h.png("a.png")});
    s.show();
    pick(id);
    s.action("c");
    EXPECT_EQ(s.page(), Page::home);
    // With the pill turned off there is nothing left to show, so the shell hides without any
    // advance of the clock. The copy and the move to shared happen all the same.
    EXPECT_FALSE(h.shell->visible);
    EXPECT_EQ(h.shelf().item(id)->bucket, ThoughtBucket::shared);
    EXPECT_EQ(h.pasteboard->items.size(), 1);
}

TEST_F(StudioCopy, ARefusedCopyOffersTheRetryAndTheRetryCopiesOnlyThePillThought) {
    const QUuid other = thought({h.png("o.png")});
    const QUuid id = thought({h.png("a.png")});
    s.show();
    s.browse(Page::shelf);
    s.selectCard(other, false, false);
    s.selectCard(id, true, false);
    // The pasteboard turns the write down, which has to show as the pill's retry state and not as
    // a finished copy or an info text.
    h.pasteboard->refuse = true;
    s.action("c");
    EXPECT_TRUE(s.pillRetryCopy());
    EXPECT_FALSE(s.pillCopied());
    EXPECT_EQ(s.info(), "");
    // Inside the lambda, s is the PillState being filled in, not the fixture's studio.
    EXPECT_EQ(pillTexts(pill([](auto& s) { s.retryCopy = true; })).headline, "Ready to copy");

    h.pasteboard->refuse = false;
    s.copyPillThought();
    EXPECT_FALSE(s.pillRetryCopy());
    EXPECT_TRUE(s.pillCopied());
    // Two cards were clicked before the refused copy, yet the retry writes one file. Its name is
    // built from savedID, so the check holds whichever of the two the pill stands for.
    EXPECT_EQ(pasted(), QStringList{"Glim-" + id8(s.savedID()) + "-01.png"});
}

TEST_F(StudioCopy, ACopyThatWaitsForItsRenderWritesOnlyIfNothingMovedMeanwhile) {
    enum class Meanwhile { nothing, otherCopy, pillReset };
    for (const Meanwhile meanwhile : {Meanwhile::nothing, Meanwhile::otherCopy, Meanwhile::pillReset}) {
        SCOPED_TRACE(static_cast<int>(meanwhile));
        // Each case needs its own shelf, pasteboard and pill; the fixture's harness stays unused
        // here.
        StudioHarness local;
        Studio& st = *local.studio;
        // A plain copy: the marks' details are asked for only by the other tests.
        local.settings->setIncludeAgentDetails(false);
        const QString movie = markedRecording(local);
        const QUuid id = local.shelf().add(movie, std::nullopt, ThoughtBucket::draft);
        local.shelf().move({id}, ThoughtBucket::shelf, local.clock->date());
        st.show();
        st.browse(Page::shelf);
        st.selectCard(id, false, false);
        st.action("c");
        // The cases below only mean something while the render is still pending, so the test stops
        // here if the copy has already gone through.
        ASSERT_TRUE(st.pillPreparing());
        EXPECT_EQ(pillTexts(pill([](auto& s) { s.preparing = true; })).headline, "Preparing video…");
        // Either change comes between the request and the write: another copy takes over the
        // pasteboard, or the pill is reset and no longer waits for this copy.
        if (meanwhile == Meanwhile::otherCopy) local.pasteboard->copyElsewhere();
        if (meanwhile == Meanwhile::pillReset) st.hideCompletely(true, false);
        // Taken after the interference, so for the other copy it holds that copy's items, which
        // the finished render must not replace.
        const QList<PasteboardItem> before = local.pasteboard->items;
        ASSERT_TRUE(waitUntil([&] { return local.shelf().preparing().isEmpty(); }, 120000));
        // The shelf can report the render done before the studio has reacted to it. Spinning the
        // event loop gives the write time to happen, and in the two cases that expect none, gives
        // a wrong one time to show.
        spinFor(50);
        switch (meanwhile) {
            case Meanwhile::nothing:
                EXPECT_TRUE(st.pillCopied());
                EXPECT_FALSE(st.pillPreparing());
                // Must hold before the next line, which reads the first item and dereferences its
                // path.
                ASSERT_EQ(local.pasteboard->items.size(), 1);
                EXPECT_EQ(QFileInfo(*local.pasteboard->items[0].filePath).fileName(),
                          "Glim-" + id8(id) + "-01-marked.mp4");
                break;
            case Meanwhile::otherCopy:
                EXPECT_EQ(local.pasteboard->items, before);
                // The render is done but the pasteboard belongs to someone else now, so the pill
                // offers the copy instead of making it.
                EXPECT_TRUE(st.pillRetryCopy());
                EXPECT_FALSE(st.pillCopied());
                EXPECT_EQ(pillTexts(pill([](auto& s) { s.retryCopy = true; })).subline,
                          "Clipboard changed · Click to copy");
                break;
            case Meanwhile::pillReset:
                EXPECT_EQ(local.pasteboard->items, before);
                // A reset pill offers no retry either: the pending copy is simply dropped.
                EXPECT_FALSE(st.pillRetryCopy());
                EXPECT_FALSE(st.pillCopied());
                EXPECT_FALSE(st.pillPreparing());
                break;
        }
    }
}

TEST_F(StudioCopy, SavingToTheShelfMakesTheShareableCopiesOnceTheThoughtsRendersAreDone) {
    enum class Kind { still, markedRecording, markedRecordingPillTakenMeanwhile };
    for (const Kind kind : {Kind::still, Kind::markedRecording, Kind::markedRecordingPillTakenMeanwhile}) {
        SCOPED_TRACE(static_cast<int>(kind));
        StudioHarness local;
        Studio& st = *local.studio;
        // The names of every shareable copy made so far.
        const auto copies = [&local] {
            QStringList names;
            QDirIterator it(local.captures + QStringLiteral("/Shared"), QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) names.append(QFileInfo(it.next()).fileName());
            return names;
        };
        const QString file = kind == Kind::still ? local.png(QStringLiteral("a.png")) : markedRecording(local);
        const QUuid id = local.shelf().add(file, std::nullopt, ThoughtBucket::draft);
        // A still without marks keeps its type and gets the plain name; a recording with marks is
        // shared as its render, hence the -marked ending.
        const QString copy = "Glim-" + id8(id) + (kind == Kind::still ? "-01.png" : "-01-marked.mp4");
        st.show();
        st.open(id, true, 0);
        st.action("shelfSave");
        ASSERT_EQ(st.page(), Page::pill);
        EXPECT_EQ(local.shelf().item(id)->bucket, ThoughtBucket::shelf);
        if (kind == Kind::still) {
            // Nothing to wait for: the copies are there at once, and the pill goes after five seconds.
            EXPECT_FALSE(st.pillPreparing());
            EXPECT_TRUE(copies().contains(copy));
            local.clock->advance(5.1);
            EXPECT_EQ(st.page(), Page::home);
            continue;
        }
        ASSERT_TRUE(st.pillPreparing());
        EXPECT_FALSE(copies().contains(copy));
        QUuid other;
        if (kind == Kind::markedRecordingPillTakenMeanwhile) {
            // Resetting the pill and saving a second thought makes the pill stand for that one
            // while the first clip is still rendering. The second is a plain still, so it has no
            // render of its own to wait for.
            st.hideCompletely(true, false);
            other = local.shelf().add(local.png(QStringLiteral("o.png")), std::nullopt, ThoughtBucket::draft);
            st.show();
            st.open(other, true, 0);
            st.action("shelfSave");
            ASSERT_EQ(st.savedID(), other);
            // The second thought's pill is not preparing and would go after five seconds; hovering
            // keeps it up through the ten-second advance below.
            st.setPillHovered(true);
        }
        // The pill waits in its preparing state, without hiding, while the clip renders.
        local.clock->advance(10);
        EXPECT_EQ(st.page(), Page::pill);
        ASSERT_TRUE(waitUntil([&] { return local.shelf().preparing().isEmpty(); }, 120000));
        spinFor(50);
        if (kind == Kind::markedRecording) {
            EXPECT_FALSE(st.pillPreparing());
            EXPECT_TRUE(copies().contains(copy));
            // The countdown starts only when the render ends: the ten seconds that passed while
            // preparing do not count, and the pill needs another five.
            local.clock->advance(5.1);
            EXPECT_EQ(st.page(), Page::home);
        } else {
            // The pill stands for another thought now: the wait ends without touching it.
            EXPECT_FALSE(copies().contains(copy));
            EXPECT_EQ(st.savedID(), other);
            EXPECT_EQ(st.page(), Page::pill);
        }
    }
}

TEST_F(StudioCopy, OneCaptureOfAStackIsCopiedAlone) {
    const QUuid id = thought({h.png("a.png"), h.png("b.png")}, ThoughtBucket::draft);
    s.show();
    s.open(id, true, 0);
    // Indexes count from zero, so with two captures -1 and 2 lie just outside the range, and both
    // calls must leave the pasteboard empty. Index 1 is the second capture, shown as "capture 2"
    // and numbered -02.
    s.copySingleCapture(-1);
    s.copySingleCapture(2);
    EXPECT_TRUE(h.pasteboard->items.isEmpty());
    s.copySingleCapture(1);
    EXPECT_EQ(s.toast(), "Copied capture 2");
    EXPECT_EQ(pasted(), QStringList{"Glim-" + id8(id) + "-02.png"});
    EXPECT_EQ(s.page(), Page::editor);
    // Unlike a copy of the whole thought, a single capture leaves the editor open and the draft in
    // its bucket.
    EXPECT_EQ(h.shelf().item(id)->bucket, ThoughtBucket::draft);
}

TEST(CopyLabels, NameWhatACopyCarries) {
    struct Case {
        const char* label;
        std::function<void(CopyLabelState&)> set;
        QString expected;
    };
    // Each row sets only the fields it needs on a default state. Several rows set fields that
    // would give different labels, which fixes the order in which they are looked at.
    const QList<Case> cases{
        {"three files in the editor",
         [](auto& s) {
             s.onEditor = true;
             s.selectedFileCount = 3;
         },
         "Copy 3"},
        {"a narrated still",
         [](auto& s) {
             s.onEditor = true;
             s.selectedFileCount = 1;
             s.selectedFirstFile = "a.png";
             // The voice decides here: the same a.png without it gives "Copy Screenshot" two rows
             // down.
             s.editorHasVoice = true;
         },
         "Copy Recording"},
        {"a recording",
         [](auto& s) {
             s.onEditor = true;
             s.selectedFileCount = 1;
             s.selectedFirstFile = "a.mp4";
         },
         "Copy Recording"},
        {"a screenshot",
         [](auto& s) {
             s.onEditor = true;
             s.selectedFileCount = 1;
             s.selectedFirstFile = "a.png";
         },
         "Copy Screenshot"},
        {"an upper-case MP4 is not a recording",
         [](auto& s) {
             // The ending is compared with case, so only a lower-case .mp4 turns the label into a
             // recording.
             s.onEditor = true;
             s.selectedFileCount = 1;
             s.selectedFirstFile = "a.MP4";
         },
         "Copy Screenshot"},
        {"no thought in the editor", [](auto& s) { s.onEditor = true; }, "Copy"},
        {"the home stack", [](auto& s) { s.hasLiveStack = true; }, "Copy Captures"},
        {"two gallery cards", [](auto& s) { s.idsCount = 2; }, "Copy 2"},
        {"one gallery card", [](auto& s) { s.idsCount = 1; }, "Copy"},
        {"marks with details on",
         [](auto& s) {
             // Two ids alone would give "Copy 2"; marks with details on come before the count.
             s.includeAgentDetails = true;
             s.targetsHaveMarks = true;
             s.idsCount = 2;
         },
         "Copy for Agent"},
        {"Option turns details off",
         [](auto& s) {
             // Option inverts the details setting for this copy: on becomes "Copy Without
             // Details", and off, in the next row, becomes "Copy for Agent". Without marks there
             // are no details to switch, so the row after that falls back to the plain label.
             s.includeAgentDetails = true;
             s.targetsHaveMarks = true;
             s.modifier = CopyModifier::option;
         },
         "Copy Without Details"},
        {"Option turns details on",
         [](auto& s) {
             s.targetsHaveMarks = true;
             s.modifier = CopyModifier::option;
         },
         "Copy for Agent"},
        {"Option without marks",
         [](auto& s) {
             s.idsCount = 1;
             s.modifier = CopyModifier::option;
         },
         "Copy"},
        {"Shift changes nothing",
         [](auto& s) {
             s.idsCount = 2;
             s.modifier = CopyModifier::shift;
         },
         "Copy 2"},
    };
    for (const Case& c : cases) {
        CopyLabelState state;
        c.set(state);
        EXPECT_EQ(copyButtonLabel(state), c.expected) << c.label;
    }
}

TEST(PillTexts, FirstMatchingStateWins) {
    struct Case {
        std::function<void(PillState&)> set;
        PillTexts expected;
    };
    const QString paste = "Drag into any app or paste";
    // Rows that set two flags show which one wins, so reordering the tests inside pillTexts breaks
    // them even when every single state still reads correctly.
    const QList<Case> cases{
        {[](auto& s) {
             s.preparing = true;
             s.agentCopy = true;
         },
         {"Preparing details…", "Copying when export finishes"}},
        {[](auto& s) {
             // A failed details copy also leaves a retry open; the failure text has to come before
             // the general "Ready to copy".
             s.agentCopyFailed = true;
             s.retryCopy = true;
         },
         {"Couldn’t prepare details", "Click Copy to retry"}},
        {[](auto& s) {
             // A shelved thought that is still preparing must not read as saved yet; shelved
             // changes only the second line, to speak of dragging and sharing.
             s.preparing = true;
             s.shelved = true;
         },
         {"Preparing video…", "Preparing for drag & share"}},
        {[](auto& s) {
             s.retryCopy = true;
             s.shelved = true;
         },
         {"Ready to copy", "Clipboard changed · Click to copy"}},
        {[](auto& s) {
             s.shelved = true;
             s.count = 3;
         },
         {"Saved 3 to Shelf", "Drag into any app · Click to reopen"}},
        {[](auto& s) {
             s.copied = true;
             s.hasAgentPackage = true;
         },
         {"Copied for Agent · Ctrl+V", paste}},
        {[](auto& s) {
             s.copied = true;
             s.count = 2;
         },
         {"Copied 2 · Ctrl+V", paste}},
        {[](auto& s) { s.copied = true; }, {"Copied · Ctrl+V", paste}},
        {[](auto& s) { s.count = 2; }, {"2 Captures", paste}},
        {[](auto&) {}, {"Capture Ready", paste}},
    };
    for (const Case& c : cases) EXPECT_EQ(pillTexts(pill(c.set)), c.expected) << c.expected.headline.toStdString();
}

TEST_F(StudioCopy, ACopyRightAfterAStrokeHoldsIt) {
    const QString file = h.png(QStringLiteral("a.png"));
    const QUuid id = thought({file}, ThoughtBucket::draft);
    // With details off the copy is the marked picture alone, so exactly one file is expected on
    // the pasteboard.
    h.settings->setIncludeAgentDetails(false);
    s.show();
    QList<QByteArray> copies;
    // The second round draws on the same thought, so its copy must hold both strokes. The copy
    // closes the editor, which is why each round opens the thought again.
    for (const QPointF at : {QPointF(0.3, 0.3), QPointF(0.7, 0.6)}) {
        s.open(id, true, 0);
        s.still().begin(at);
        s.still().extend(at + QPointF(0.1, 0.1));
        s.still().finish();
        s.saveInk();
        // The sidecar may still be on its way to the disk.
        s.action("c");
        ASSERT_EQ(pasted(), QStringList({"Glim-" + id8(id) + "-01-marked.png"}));
        QFile copy(*h.pasteboard->items.front().filePath);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        // Read at once, because the next round's copy has the same file name and may replace this
        // one.
        copies.append(copy.readAll());
        // Rendered from the untouched file and the marks the editor holds in memory. Equal bytes
        // show that the copy includes the latest stroke, whether or not the sidecar has reached
        // the disk.
        const auto expected = MarkedMedia::encodePicture(file, s.still().marks());
        ASSERT_TRUE(expected.ok());
        EXPECT_EQ(copies.back(), *expected) << "after " << copies.size() << " strokes";
    }
    // Rules out that the second copy is the first render handed out again under the same name.
    EXPECT_NE(copies.front(), copies.back());
}
