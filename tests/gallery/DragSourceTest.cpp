/*
 * Sends made-up mouse events to a DragSource and checks what they do to the studio: selection,
 * page, open thought, toast and the bucket of each thought. One source stands in for all cards, so
 * a test gives it an id, then sends a press and a move or release. A drag runner set by the
 * fixture takes the place of the platform's drag: it notes the files on offer and returns the drop
 * action held in `answer`. That value must be set before the move, because the runner is called
 * while the move is being handled. The runner is static state and has to be removed after each
 * test.
 */
#include "gallery/DragSource.h"

#include "sharing/ShareShelf.h"
#include "store/AppSettings.h"
#include "studio/StudioHarness.h"
#include "support/StillMark.h"

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

// Three screenshots on the Shelf, shown newest first: c, b, a.
class DragSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"a.png", "b.png", "c.png"}) {
            ids << h.shelf().add(h.png(name), std::nullopt, ThoughtBucket::shelf);
            // Distinct creation times keep the display order fixed.
            spinFor(5);
        }
        // The ids are in the order of adding, so a is the oldest and c the newest, the reverse of
        // the order on the page.
        a = ids[0];
        b = ids[1];
        c = ids[2];
        h.studio->browse(Page::shelf);
        window.resize(400, 300);
        source = new DragSource(&window);
        // Away from the window's corner, so window coordinates differ from the view's own.
        source->setGeometry(50, 40, 150, 170);
        source->setStudio(h.studio.get());
        window.show();
        // The runner is called inside sendEvent, so the counter and the file list are up to date
        // as soon as send() returns. `dropped` holds the files of the latest drag alone.
        DragSource::setDragRunner([this](QDrag& drag) {
            ++drags;
            dropped.clear();
            for (const QUrl& url : drag.mimeData()->urls()) dropped << url.toLocalFile();
            return answer;
        });
    }
    // The runner captured this fixture's `this` and would outlive it, so a drag in a later test
    // would write to a destroyed object.
    void TearDown() override { DragSource::setDragRunner({}); }

    // Follows Qt's convention for mouse events: a move names no button but lists the left one as
    // held, and a release names the left button with none held any more. The position is given in
    // all three systems; (20, 20) in the source is (70, 60) in the window, given the offset set in
    // SetUp.
    void send(QEvent::Type type, QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, source->mapTo(&window, at), source->mapToGlobal(at), button, buttons, modifiers);
        QCoreApplication::sendEvent(source, &event);
    }
    // Press and release fall on the same point, so the distance is zero and it cannot turn into a
    // drag.
    void click(const QUuid& id, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        source->setId(id);
        send(QEvent::MouseButtonPress, {20, 20}, modifiers);
        send(QEvent::MouseButtonRelease, {20, 20}, modifiers);
    }
    // Leaves the button down. A test that cares how the gesture ends sends the release itself.
    void dragBy(const QUuid& id, QPointF by) {
        source->setId(id);
        send(QEvent::MouseButtonPress, {20, 20});
        send(QEvent::MouseMove, QPointF(20, 20) + by);
    }
    // The id must be one the shelf knows, since the result is dereferenced without a check.
    ThoughtBucket bucket(const QUuid& id) { return h.shelf().item(id)->bucket; }

    StudioHarness h;
    QList<QUuid> ids;
    QUuid a, b, c;
    // Declared after the harness, so it is destroyed first and takes its child, the source, with
    // it while the studio still exists.
    QWidget window;
    DragSource* source = nullptr;
    int drags = 0;
    QStringList dropped;
    // The default stands for a drag that was cancelled or dropped where nothing took it.
    Qt::DropAction answer = Qt::IgnoreAction;
};

}  // namespace

// The numbers in the rows are indexes into `ids`. When Command takes card 2 out of {0, 2}, the
// focus falls back to 0; Shift from 2 to 0 picks the card between them too.
TEST_F(DragSourceTest, PressesAndReleasesSelectAndOpenAsTheModifiersSay) {
    struct Case {
        const char* name;
        // Before the click: the cards picked with Command, the last of them focused.
        QList<int> picked;
        int clicked;
        Qt::KeyboardModifiers modifiers;
        QList<int> pickedAfter;
        int selectedAfter;
        bool opens;
    };
    const Case cases[] = {
        {"plain click selects alone and opens", {0, 1}, 2, Qt::NoModifier, {2}, 2, true},
        {"Command toggles in", {0}, 2, Qt::ControlModifier, {0, 2}, 2, false},
        {"Command toggles out", {0, 2}, 2, Qt::ControlModifier, {0}, 0, false},
        {"Shift extends from the anchor", {2}, 0, Qt::ShiftModifier, {0, 1, 2}, 0, false},
        {"Shift wins over Command", {2}, 0, Qt::ShiftModifier | Qt::ControlModifier, {0, 1, 2}, 0, false},
        {"a member of the group only takes the focus", {0, 1, 2}, 1, Qt::NoModifier, {0, 1, 2}, 1, true},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        h.studio->browse(Page::shelf);
        // The first call replaces the selection left by the row before; the later ones add to it,
        // and the last one added has the focus.
        h.studio->selectCard(ids[t.picked.first()], false, false);
        for (int i = 1; i < t.picked.size(); ++i) h.studio->selectCard(ids[t.picked[i]], false, true);
        click(ids[t.clicked], t.modifiers);
        // Opening leaves the Shelf for the editor, so these rows check which thought was opened.
        if (t.opens) {
            EXPECT_EQ(h.studio->page(), Page::editor);
            EXPECT_EQ(h.studio->openThoughtID(), ids[t.selectedAfter]);
            continue;
        }
        EXPECT_EQ(h.studio->page(), Page::shelf);
        QSet<QUuid> expected;
        for (int i : t.pickedAfter) expected.insert(ids[i]);
        EXPECT_EQ(h.studio->picked(), expected);
        EXPECT_EQ(h.studio->selected(), ids[t.selectedAfter]);
    }
    // A member clicked in a group of three opens with all three still picked.
    h.studio->browse(Page::shelf);
    h.studio->selectCard(a, false, false);
    h.studio->selectCard(b, false, true);
    h.studio->selectCard(c, false, true);
    source->setId(b);
    // The release is held back because it would open the thought; the group is looked at while the
    // press alone has been handled.
    send(QEvent::MouseButtonPress, {20, 20});
    EXPECT_EQ(h.studio->picked(), (QSet<QUuid>{a, b, c}));
    EXPECT_EQ(h.studio->selected(), b);
}

TEST_F(DragSourceTest, AMoveOfMoreThanFourPointsInTheWindowDragsTheWholeGroupsCopies) {
    struct Case {
        const char* name;
        QPointF by;
        bool drags;
    };
    // The limit is the straight distance and has to be exceeded. The diagonal moves about 2.83 on
    // each axis, which is 4 in a straight line though 5.66 when the axes are added up.
    const Case cases[] = {
        {"exactly four", {4, 0}, false},
        {"four along a diagonal", {4 / std::sqrt(2.0), 4 / std::sqrt(2.0)}, false},
        {"just over four", {4.1, 0}, true},
        {"far", {-30, 50}, true},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        drags = 0;
        // With a and c picked and b left out, a drag begun on a has to offer two files. The runner
        // answers with IgnoreAction, so both stay on the Shelf for the next row.
        h.studio->selectCard(a, false, false);
        h.studio->selectCard(c, false, true);
        dragBy(a, t.by);
        EXPECT_EQ(drags, t.drags ? 1 : 0);
        // A drag spends the press: its release is no click.
        send(QEvent::MouseButtonRelease, QPointF(20, 20) + t.by);
        EXPECT_EQ(h.studio->page(), t.drags ? Page::shelf : Page::editor);
        if (t.drags) {
            // The copies under "Shared", one thought after the other, the files existing.
            ASSERT_EQ(dropped.size(), 2);
            for (const QString& file : dropped) {
                EXPECT_TRUE(file.startsWith(h.captures + "/Shared/")) << file.toStdString();
                EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
            }
        }
        // A row without a drag ends in the editor, where cards do not drag, so the next one needs
        // the Shelf again.
        h.studio->browse(Page::shelf);
    }
}

TEST_F(DragSourceTest, OnlyACopyDropMovesTheThoughtsToSharedWithTheToast) {
    // Copy comes last, so its toast cannot linger into the rows that expect none.
    for (const Qt::DropAction action : {Qt::IgnoreAction, Qt::MoveAction, Qt::CopyAction}) {
        SCOPED_TRACE(int(action));
        answer = action;
        h.studio->browse(Page::shelf);
        h.studio->selectCard(b, false, false);
        h.studio->selectCard(c, false, true);
        // Gives a copy drop an open thought to clear; the other two actions must leave it as it
        // is.
        h.studio->setOpenThoughtID(b);
        dragBy(c, {10, 10});
        ASSERT_EQ(drags, 1);
        drags = 0;
        const bool copied = action == Qt::CopyAction;
        EXPECT_EQ(bucket(b), copied ? ThoughtBucket::shared : ThoughtBucket::shelf);
        EXPECT_EQ(bucket(c), copied ? ThoughtBucket::shared : ThoughtBucket::shelf);
        EXPECT_EQ(bucket(a), ThoughtBucket::shelf);
        EXPECT_EQ(h.studio->openThoughtID(), copied ? QUuid() : b);
        EXPECT_EQ(h.studio->toast(), copied ? DragSource::kSharedToast : QString());
        if (copied) {
            EXPECT_EQ(h.studio->page(), Page::shelf);
            // Only a is left on the page once b and c have gone to Shared.
            EXPECT_EQ(h.studio->displayed().size(), 1);
            // Undo puts them back on the Shelf.
            h.studio->action(QStringLiteral("z"));
            EXPECT_EQ(bucket(b), ThoughtBucket::shelf);
        }
    }
}

TEST_F(DragSourceTest, AShareThatFailsShowsItsReasonAndStartsNoDrag) {
    // With its file gone, b cannot be copied to Shared. The share is tried before the drag starts,
    // so the runner is not reached.
    QFile::remove(h.file("b.png"));
    dragBy(b, {20, 0});
    EXPECT_EQ(drags, 0);
    EXPECT_FALSE(h.studio->info().isEmpty());
    EXPECT_EQ(bucket(b), ThoughtBucket::shelf);
}

TEST_F(DragSourceTest, OutsideTheGalleryACardsPressStaysAClick) {
    h.studio->open(a, false, 0);
    ASSERT_EQ(h.studio->page(), Page::editor);
    dragBy(b, {30, 0});
    EXPECT_EQ(drags, 0);
    // A move of 30 is far over the limit, yet the press is still held. The release, sent where the
    // move ended at 20 + 30, then opens b as a click would.
    EXPECT_TRUE(source->pressed());
    send(QEvent::MouseButtonRelease, {50, 20});
    EXPECT_EQ(h.studio->openThoughtID(), b);
}

TEST_F(DragSourceTest, ThePillCopiesAgainOrReopensAndDragsItsOwnThought) {
    source->setQuick(true);
    h.studio->shareAndCollapse(QSet<QUuid>{b}, false, false);
    ASSERT_EQ(h.studio->page(), Page::pill);
    const QUuid selected = h.studio->selected();

    // A press is only remembered: the selection stays.
    source->setId(b);
    send(QEvent::MouseButtonPress, {20, 20});
    EXPECT_EQ(h.studio->selected(), selected);
    // Set between press and release to show that the choice between copying again and opening is
    // made at the release. The pasteboard is emptied as well, so anything found on it afterwards
    // came from that release.
    h.studio->setPillRetryCopy(true);
    h.pasteboard->items.clear();
    send(QEvent::MouseButtonRelease, {20, 20});
    EXPECT_FALSE(h.pasteboard->items.isEmpty());
    EXPECT_EQ(h.studio->page(), Page::pill);

    answer = Qt::CopyAction;
    dragBy(b, {0, 12});
    ASSERT_EQ(drags, 1);
    EXPECT_EQ(dropped.size(), 1);
    // A copy drop from the pill leads to the home page, while one from the Shelf stays where it
    // is.
    EXPECT_EQ(h.studio->page(), Page::home);

    h.studio->shareAndCollapse(QSet<QUuid>{a}, false, false);
    h.studio->setPillRetryCopy(false);
    click(a);
    EXPECT_EQ(h.studio->page(), Page::editor);
    EXPECT_EQ(h.studio->openThoughtID(), a);
}

TEST_F(DragSourceTest, ThePillDragsNothingWhileItsAgentCopyIsPrepared) {
    source->setQuick(true);
    h.studio->shareAndCollapse(QSet<QUuid>{b}, false, false);
    // Names b as having an agent copy with no package there yet, which is the state of one still
    // being prepared.
    h.studio->setAgentIDs({b});
    dragBy(b, {0, 12});
    EXPECT_EQ(drags, 0);
    // The gesture is spent: its release is no click.
    send(QEvent::MouseButtonRelease, {20, 32});
    EXPECT_EQ(h.studio->page(), Page::pill);
}

TEST_F(DragSourceTest, ThePillDragsItsAgentCopyOnceItIsPrepared) {
    h.settings->setIncludeAgentDetails(true);
    h.settings->setCopyNoteAsPlainText(false);
    const QString path = h.png("marked.png", {1179, 2556});
    ClipTimeline timeline;
    timeline.marks = {stillMark({{0.5, 0.25}})};
    ASSERT_TRUE(timeline.save(path).ok());
    const QUuid id = h.shelf().add(path, std::nullopt, ThoughtBucket::shelf);
    h.shelf().editNote(id, QStringLiteral("Fix this"));
    h.studio->browse(Page::shelf);
    h.studio->selectCard(id, false, false);
    h.studio->shareAndCollapse(QSet<QUuid>{id}, true, false);
    ASSERT_EQ(h.studio->agentIDs(), QSet<QUuid>{id});
    // The package is built in the background, so the test waits for it, for up to a minute.
    ASSERT_TRUE(waitUntil([&] { return h.studio->agentPackage().has_value(); }, 60000));
    // Notes come before files in the drag, which is why the first path dropped is the agent text.
    const QStringList expected = h.studio->agentPackage()->notes + h.studio->agentPackage()->files;

    source->setQuick(true);
    answer = Qt::CopyAction;
    dragBy(id, {0, 12});
    ASSERT_EQ(drags, 1);
    EXPECT_EQ(dropped, expected);
    ASSERT_FALSE(dropped.isEmpty());
    EXPECT_TRUE(dropped.first().endsWith(QStringLiteral("-agent.txt"))) << dropped.first().toStdString();
    EXPECT_EQ(h.studio->page(), Page::home);
}

TEST_F(DragSourceTest, WithoutAControllerOrAnIdEveryEventIsIgnored) {
    // Each half takes away one of the two things a press needs and leaves the other in place:
    // first the id, then the studio.
    source->setId(QUuid());
    send(QEvent::MouseButtonPress, {20, 20});
    EXPECT_FALSE(source->pressed());
    source->setId(a);
    source->setStudio(nullptr);
    send(QEvent::MouseButtonPress, {20, 20});
    EXPECT_FALSE(source->pressed());
}

TEST(DragSourceIconTest, TheFirstFiveIconsFanOutAndTheRestStackOnTheFifth) {
    const QRectF bounds(0, 0, 100, 60);
    // The first icon is centred: (100 - 48) / 2 = 26 and (60 - 48) / 2 = 6. Each further one moves
    // 4 right and 4 down until index 4 at (42, 22), where the rest stay.
    const QPointF origins[] = {{26, 6}, {30, 10}, {34, 14}, {38, 18}, {42, 22}, {42, 22}, {42, 22}};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(DragSource::iconFrame(bounds, i), QRectF(origins[i], QSizeF(48, 48))) << i;
    }
}
