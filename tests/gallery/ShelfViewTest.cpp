/*
 * Builds a real ShelfView over a test studio and checks which cards exist, where they stand, how
 * they look and what their menus and accessible elements do. Most tests add screenshots, browse to
 * a page, create the view, then change the studio or the shelf and read the cards back. Thumbnails
 * arrive later than the cards, so a test that compares pictures renders, waits for them to settle
 * and renders again. Time is in the test's hands: the fixture's animator lets changes land at
 * once, and tests about movement put a stepped one in place and advance its clock. The thumbnail
 * cache is shared by the whole process and emptied before each test.
 */
#include "gallery/ShelfView.h"

#include "gallery/DragSource.h"
#include "gallery/ShelfCard.h"
#include "gallery/ThumbnailCache.h"
#include "kit/DestructiveMenuStyle.h"
#include "kit/KitFont.h"
#include "studio/StudioHarness.h"
#include "support/FfmpegRun.h"
#include "support/KeptPicture.h"
#include "support/SteppedAnimator.h"

#include <QAccessible>
#include <QAction>
#include <QEnterEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

// An opaque dark ground for the renders, since the cards fill themselves with translucent white
// and need something behind them.
const QColor kShellTint(28, 28, 32);

// Draws the view at two pixels per point, so its layout stays the same while the image is twice as
// wide and high. DrawChildren leaves out the view's own window background, which would cover the
// tint. The fill is needed because a new QImage holds undefined pixels.
QImage render(QWidget& view) {
    QImage image(view.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(kShellTint);
    view.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

class ShelfViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        KitFont::ensureLoaded();
        // The shot counter starts at 0 in each test, so names like shot-0000.png come back. An
        // empty cache makes each test load its own pictures.
        ThumbnailCache::shared().clear();
    }

    // Screenshots on the Shelf, each of its own colour; the newest shows first.
    QList<QUuid> addShots(int count, QSize size = {30, 60}) {
        // The list is in the order of adding, so ids[0] is the oldest and stands last on the page.
        QList<QUuid> ids;
        for (int n = 0; n < count; ++n) {
            // The counter runs on across calls, so a second batch in the same test gets new files
            // and does not overwrite the first.
            const int i = m_shots++;
            const QString name = QStringLiteral("shot-%1.png").arg(i, 4, 10, QChar(u'0'));
            QImage image(size, QImage::Format_RGB32);
            // 37 and 360 have no common factor, so no hue comes back within 360 shots; shot 10
            // gets hue 370 % 360 = 10.
            image.fill(QColor::fromHsv((i * 37) % 360, 160, 220));
            QDir().mkpath(h.captures);
            image.save(h.file(name));
            ids << h.shelf().add(h.file(name), std::nullopt, ThoughtBucket::shelf);
        }
        return ids;
    }
    // The view keeps to the studio it is given, so it must go before the fixture does; as a local
    // of the test it does. Browse to the page first, so that the view starts with that page's
    // cards.
    std::unique_ptr<ShelfView> shownView(QSize size = {492, 600}) {
        auto view = std::make_unique<ShelfView>(*h.studio);
        view->resize(size);
        view->show();
        return view;
    }
    // Where the card at `index` starts in the grid's content.
    static QPointF slot(ShelfView& view, int index) {
        return ShelfView::cardFrame(index, view.grid()->viewport()->width(), ShelfCard::height()).topLeft();
    }
    // A failed thumbnail counts as settled, or a card whose file is gone would keep the wait from
    // ending. The answer covers the cards that exist now and is true when there are none.
    bool thumbnailsSettled(ShelfView& view) {
        const QList<ShelfCard*> cards = view.cards();
        return std::all_of(cards.begin(), cards.end(),
                           [](ShelfCard* card) { return card->thumbnail().picture() || card->thumbnail().failed(); });
    }

    // With true, motion is reduced and changes are in place at once. Tests that follow a movement
    // create their own with false. It is declared before the harness so that it is there first and
    // goes last.
    test::SteppedAnimator animator{true};
    StudioHarness h;
    int m_shots = 0;
};

}  // namespace

TEST_F(ShelfViewTest, OnlyCardsNearTheVisibleRowsExist) {
    const QList<QUuid> ids = addShots(300);
    h.studio->browse(Page::shelf);
    auto view = shownView();
    const QList<Thought> shown = h.studio->displayed();
    ASSERT_EQ(shown.size(), 300);
    // The rows that fit in the view's height of 600, a partly visible one counted whole. The limit
    // below allows two rows more, one beyond each edge.
    const int visibleRows = int(std::ceil(600 / (ShelfCard::height() + ShelfView::kSpacing)));
    EXPECT_LE(view->cards().size(), (visibleRows + 2) * ShelfView::kColumns);
    EXPECT_TRUE(view->card(shown.first().id));
    EXPECT_FALSE(view->card(shown.last().id));

    QScrollBar* bar = view->grid()->verticalScrollBar();
    // The cards are exchanged while the value is being set; no event loop has to turn before the
    // checks.
    bar->setValue(bar->maximum());
    EXPECT_TRUE(view->card(shown.last().id));
    EXPECT_FALSE(view->card(shown.first().id));
    EXPECT_LE(view->cards().size(), (visibleRows + 2) * ShelfView::kColumns);
    // A short scroll keeps most cards: every card lies within a row of the viewport, in its own slot less
    // the scrolled distance.
    bar->setValue(bar->maximum() - 100);
    const QHash<QUuid, int> index = [&] {
        QHash<QUuid, int> at;
        for (int i = 0; i < shown.size(); ++i) at.insert(shown[i].id, i);
        return at;
    }();
    for (ShelfCard* card : view->cards()) {
        EXPECT_GT(card->geometry().bottom(), -ShelfCard::height() - 2 * ShelfView::kSpacing);
        EXPECT_LT(card->geometry().top(), 600 + ShelfCard::height() + 2 * ShelfView::kSpacing);
        // A card's widget is larger than its slot by kOverflow on the upper side, so that much is
        // added back before comparing. The position is rounded down to whole pixels after the
        // scroll distance is taken off.
        const QPointF at = slot(*view, index.value(card->id()));
        EXPECT_EQ(card->geometry().top() + ShelfCard::kOverflow, int(std::floor(at.y() - bar->value())));
    }
}

TEST_F(ShelfViewTest, TheSelectedCardIsScrolledIntoViewByTheLeastMovement) {
    addShots(60);
    h.studio->browse(Page::shelf);
    auto view = shownView();
    const QList<Thought> shown = h.studio->displayed();
    h.studio->selectCard(shown[40].id, false, false);
    ShelfCard* card = view->card(shown[40].id);
    // A card far down has no widget until it is scrolled near, so its being there already shows
    // that the view moved.
    ASSERT_TRUE(card);
    // The least movement puts it at the bottom edge.
    const int bottom = view->grid()->viewport()->height();
    // QRect::bottom() is one less than the real edge, and positions are rounded down; the 2 in the
    // check below leaves room for both.
    const int cardBottom = card->geometry().bottom() - ShelfCard::kOverflow;
    EXPECT_LE(cardBottom, bottom);
    EXPECT_GE(cardBottom, bottom - ShelfView::kEndPadding - 2);
    // Already in view: no movement.
    const int at = view->grid()->verticalScrollBar()->value();
    // With three cards in a row, card 37 is in row 12, right above row 13 where card 40 was just
    // brought to the bottom edge.
    h.studio->selectCard(shown[37].id, false, false);
    EXPECT_EQ(view->grid()->verticalScrollBar()->value(), at);
    // Card 1 is in the top row, so coming from below the least movement ends with it at the upper
    // padding, the very start of the content.
    h.studio->selectCard(shown[1].id, false, false);
    EXPECT_EQ(view->card(shown[1].id)->geometry().top() + ShelfCard::kOverflow, int(ShelfView::kEndPadding));
}

TEST_F(ShelfViewTest, MenuCommandsActOnTheirCardOrTheGroupAsTheirRowSays) {
    const QList<QUuid> ids = addShots(3);
    h.studio->browse(Page::shelf);
    auto view = shownView();
    // Takes the row from the real Shelf menu, so the test runs with the flags users get, not with
    // flags made up here.
    const auto item = [](cardLook::MenuAction action) {
        for (const cardLook::MenuItem& i : cardLook::menu(Page::shelf))
            if (i.action == action) return i;
        return cardLook::MenuItem{};
    };
    h.studio->selectCard(ids[0], false, false);
    h.studio->selectCard(ids[1], false, true);
    // Move to Trash takes only the card it was asked on.
    view->card(ids[1])->runMenuItem(item(cardLook::MenuAction::moveToTrash));
    EXPECT_EQ(h.shelf().item(ids[1])->bucket, ThoughtBucket::trash);
    EXPECT_EQ(h.shelf().item(ids[0])->bucket, ThoughtBucket::shelf);
    // Copy from a card outside the group selects it alone and copies it.
    h.studio->browse(Page::shelf);
    h.studio->selectCard(ids[0], false, false);
    // Copying moves a thought to Shared. That ids[2] goes there and the selected ids[0] does not
    // shows that the selection was replaced before the copy ran.
    view->card(ids[2])->runMenuItem(item(cardLook::MenuAction::copy));
    EXPECT_EQ(h.shelf().item(ids[2])->bucket, ThoughtBucket::shared);
    EXPECT_EQ(h.shelf().item(ids[0])->bucket, ThoughtBucket::shelf);
    EXPECT_FALSE(h.pasteboard->items.isEmpty());
}

TEST_F(ShelfViewTest, AThoughtWithoutFilesGetsAMissingPictureCardAndNothingToDrag) {
    const QList<QUuid> ids = addShots(2);
    // Two ways to have no picture: no files at all, and a list that holds nothing but a data file.
    h.shelf().edit(ids[0], [](Thought& t) { t.files.clear(); });
    h.shelf().edit(ids[1], [](Thought& t) { t.files = QStringList{"Shelf.json"}; });
    h.studio->browse(Page::shelf);
    auto view = shownView();
    for (const QUuid& id : ids) {
        ShelfCard* card = view->card(id);
        ASSERT_TRUE(card);
        render(*view);
        ASSERT_TRUE(waitUntil([&] { return card->thumbnail().failed(); }));
    }
    // A null id makes the drag source ignore its events, so such a card can be neither clicked
    // open nor dragged.
    EXPECT_TRUE(view->card(ids[0])->dragSource()->id().isNull());
    EXPECT_EQ(ShelfCard::thumbnailPath(h.captures, *h.shelf().item(ids[1])), QString());
}

TEST_F(ShelfViewTest, RendersOfEmptyPages) {
    const Page pages[] = {Page::shelf, Page::recent, Page::trash};
    for (const Page page : pages) {
        h.studio->browse(page);
        auto view = shownView({492, 420});
        ASSERT_TRUE(view->showsEmptyPage());
        const QImage image = render(*view);
        keepPicture(image, QStringLiteral("gallery/render"), QStringLiteral("empty-%1").arg(pageName(page)));
        // Counts bright pixels, looking at every second one in both directions. The ground is
        // about 28 in grey, so more than 100 samples above 150 mean that the text or the glyph was
        // really drawn.
        int light = 0;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2) light += qGray(image.pixel(x, y)) > 150;
        EXPECT_GT(light, 100) << pageName(page).toStdString();
    }
}

TEST_F(ShelfViewTest, RendersOfCardsInEveryState) {
    const QList<QUuid> ids = addShots(6, {1179, 2556});
    // ids[0]: picked, ids[1]: picked and focused, ids[2]: hovered, ids[3]: preparing and narrated,
    // ids[4]: its picture gone, ids[5]: four captures with a note.
    ASSERT_EQ(runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=1170x2532:rate=30", "-t", "0.3", "-pix_fmt", "yuv420p",
                         "-c:v", "libx264", h.file("rec.mp4")}),
              QString());
    // The entry in the voice list is enough for the narrated title; no memo.m4a is written.
    h.shelf().edit(ids[3], [](Thought& t) {
        t.files = QStringList{"rec.mp4"};
        t.voice = QStringList{"memo.m4a"};
    });
    // The file of ids[4]: numbering starts at 0 in each test. It goes before the view exists, so
    // no picture of it can have been loaded.
    QFile::remove(h.file("shot-0004.png"));
    h.shelf().edit(ids[5], [](Thought& t) {
        // Added to the thought's own shot, which makes four captures. The note still wins the
        // title over their count.
        t.files << "shot-0001.png"
                << "shot-0002.png"
                << "shot-0003.png";
        t.note = QStringLiteral("Checkout button overlaps the price");
    });
    // Preparing is marked by file name, not by thought id.
    h.shelf().setPreparing({QStringLiteral("rec.mp4")});
    h.studio->browse(Page::shelf);
    h.studio->selectCard(ids[0], false, false);
    h.studio->selectCard(ids[1], false, true);
    auto view = shownView({492, 430});
    // Hover is set directly, so the picture does not depend on where the real pointer is.
    view->setHoveredID(ids[2]);
    render(*view);
    ASSERT_TRUE(waitUntil([&] { return thumbnailsSettled(*view); }));
    // Rendered a second time, because the first one was drawn before the thumbnails had come.
    keepPicture(render(*view), QStringLiteral("gallery/render"), QStringLiteral("cards"));
    EXPECT_TRUE(view->card(ids[4])->thumbnail().failed());
    EXPECT_EQ(view->card(ids[3])->title(), QStringLiteral("Narrated Clip"));
    EXPECT_EQ(view->card(ids[5])->title(), QStringLiteral("Checkout button overlaps the price"));

    // One card alone selected: white border, no check.
    h.studio->selectCard(ids[2], false, false);
    // A null id means that no card is hovered.
    view->setHoveredID(QUuid());
    keepPicture(render(*view), QStringLiteral("gallery/render"), QStringLiteral("cards-selected"));
}

// A shot narrated over with thousands of taps: its sidecar is read off the main thread, and the card
// takes its narrated look once the read is in.
TEST_F(ShelfViewTest, ACardWhoseSidecarIsLargeTakesItsBadgesOnceTheyAreRead) {
    const QList<QUuid> ids = addShots(2, {1179, 2556});
    ClipTimeline narrated;
    // The taps are there for their number, to make the sidecar large. Their heights run from 0 to
    // 0.999 and start over, so tap 1500 lies at 0.5.
    for (int i = 0; i < 4000; ++i) narrated.marks.append({{{QPointF(0.5, 0.001 * (i % 1000)), 0.25}}, {}});
    narrated.voice = {{0, QStringLiteral("shot-0000-voice-1.wav")}};
    ASSERT_TRUE(narrated.save(h.file("shot-0000.png")));
    // Guards the test itself: a sidecar below this size would be read at once, and the late
    // arrival of the badges would go untested.
    ASSERT_GT(QFileInfo(h.file("shot-0000.json")).size(), ThoughtShelf::kBadgesReadAtOnce);
    h.studio->browse(Page::shelf);
    h.studio->selectCard(ids[1], false, false);
    auto view = shownView({492, 430});
    ASSERT_TRUE(view->card(ids[0]));
    // Nothing has turned the event loop since the view was made, so the result of the read cannot
    // have been delivered yet.
    EXPECT_EQ(view->card(ids[0])->title(), QStringLiteral("Screenshot"));
    ASSERT_TRUE(waitUntil([&] { return view->card(ids[0])->title() == QStringLiteral("Narrated Shot"); }));
    const QAccessibleInterface* card = QAccessible::queryAccessibleInterface(view->card(ids[0]));
    ASSERT_TRUE(card);
    // The accessible name has to follow the title when the badges arrive late, not stay at what it
    // was when the card was made.
    EXPECT_EQ(card->text(QAccessible::Name), QStringLiteral("Narrated Shot"));
    EXPECT_EQ(view->card(ids[1])->title(), QStringLiteral("Screenshot"));
    ASSERT_TRUE(waitUntil([&] { return thumbnailsSettled(*view); }));
    keepPicture(render(*view), QStringLiteral("gallery/render"), QStringLiteral("narrated-large-sidecar"));
}

TEST_F(ShelfViewTest, HoverMovingOnRedrawsTheCardItLeftAsPlainAgain) {
    const QList<QUuid> ids = addShots(3);
    h.studio->browse(Page::shelf);
    // Selects the third card, so that the two being compared have neither selection nor hover to
    // start with.
    h.studio->selectCard(ids[2], false, false);
    auto view = shownView();
    render(*view);
    ASSERT_TRUE(waitUntil([&] { return thumbnailsSettled(*view); }));
    const auto look = [&](const QUuid& id) { return view->card(id)->grab().toImage(); };
    // Taken after the thumbnails have settled; a picture that came later would change the card and
    // look like an effect of hovering.
    const QImage plain[] = {look(ids[0]), look(ids[1])};

    view->setHoveredID(ids[0]);
    EXPECT_NE(look(ids[0]), plain[0]);
    view->setHoveredID(ids[1]);
    // Compared pixel for pixel with the first look, so a border or fill left over from the hover
    // would show.
    EXPECT_EQ(look(ids[0]), plain[0]);
    EXPECT_NE(look(ids[1]), plain[1]);
    view->setHoveredID(QUuid());
    EXPECT_EQ(look(ids[1]), plain[1]);
}

TEST_F(ShelfViewTest, ThePreparingSignOfACardTurns) {
    // Takes over from the fixture's animator, under which nothing would turn.
    test::SteppedAnimator stepped(false);
    const QList<QUuid> ids = addShots(2);
    h.shelf().setPreparing({QStringLiteral("shot-0000.png")});
    h.studio->browse(Page::shelf);
    auto view = shownView();
    render(*view);
    ASSERT_TRUE(waitUntil([&] { return thumbnailsSettled(*view); }));
    // Lets a second pass first, so that movements begun when the view appeared are over and cannot
    // be taken for the spinner.
    stepped.run(1);
    const auto look = [&](const QUuid& id) { return view->card(id)->grab().toImage(); };
    const QImage preparing = look(ids[0]), still = look(ids[1]);
    // A little over one of the spinner's twelve steps a second.
    for (int frame = 0; frame < 6; ++frame) stepped.clock()->advance(1.0 / 60);
    EXPECT_NE(look(ids[0]), preparing);
    // The other card has to stay the same, which shows that the change came from the sign and not
    // from the page as a whole.
    EXPECT_EQ(look(ids[1]), still);
}

TEST_F(ShelfViewTest, TheMenuOfACardDrawsItsDestructiveRowInRed) {
    const QList<QUuid> ids = addShots(1);
    const struct {
        Page page;
        QString red;
    } pages[] = {{Page::shelf, QStringLiteral("Move to Trash")},
                 {Page::recent, QStringLiteral("Move to Trash")},
                 {Page::trash, QStringLiteral("Delete Permanently")}};
    for (const auto& row : pages) {
        // The same shot is moved to the bucket of each page in turn, and a new view is made for
        // it.
        h.shelf().move({ids[0]},
                       row.page == Page::trash    ? ThoughtBucket::trash
                       : row.page == Page::recent ? ThoughtBucket::shared
                                                  : ThoughtBucket::shelf,
                       Date::now());
        h.studio->browse(row.page);
        auto view = shownView();
        ShelfCard* card = view->card(ids[0]);
        ASSERT_TRUE(card) << pageName(row.page).toStdString();
        // A QPointer, because the view is handed over as the menu's parent and either may be the
        // one to delete it.
        const QPointer<QMenu> menu = card->makeContextMenu(view.get());
        QStringList red;
        // Collects all the red rows, so the comparison also fails when a second row is marked.
        for (const QAction* action : menu->actions())
            if (DestructiveMenuStyle::isDestructive(action)) red << action->text();
        EXPECT_EQ(red, QStringList{row.red}) << pageName(row.page).toStdString();
        // popup() returns at once, where exec() would wait for a choice; the menu is laid out and
        // can be grabbed.
        menu->popup(view->mapToGlobal(QPoint(40, 40)));
        keepPicture(menu->grab().toImage(), QStringLiteral("gallery/render"),
                    QStringLiteral("menu-%1").arg(pageName(row.page)));
        // Deleted before the view goes at the end of the round. If the menu is already gone the
        // pointer is null, and deleting null does nothing.
        delete menu.data();
    }
}

TEST_F(ShelfViewTest, EachCardIsOneSelectableButtonNamedByItsTitleThatOpensItsThought) {
    const QList<QUuid> ids = addShots(3);
    h.shelf().edit(ids[1], [](Thought& t) { t.note = QStringLiteral("Price overlaps the button"); });
    h.shelf().edit(ids[2], [](Thought& t) { t.files.clear(); });
    h.studio->browse(Page::shelf);
    auto view = shownView();
    // Asks anew at each use, so the answer is for the card that exists at that moment.
    const auto element = [&](const QUuid& id) { return QAccessible::queryAccessibleInterface(view->card(id)); };
    for (const QUuid& id : ids) {
        QAccessibleInterface* card = element(id);
        ASSERT_TRUE(card);
        EXPECT_EQ(card->role(), QAccessible::Button);
        EXPECT_EQ(card->text(QAccessible::Name), view->card(id)->title());
        // No children, so a screen reader meets the card as one element and not its parts.
        EXPECT_EQ(card->childCount(), 0);
        EXPECT_TRUE(card->state().selectable);
        // Browsing selected the newest.
        EXPECT_EQ(card->state().selected, id == h.studio->selected());
    }
    EXPECT_EQ(element(ids[1])->text(QAccessible::Name), QStringLiteral("Price overlaps the button"));

    // Selected alone, then picked with another: both count as selected; the rest do not.
    h.studio->selectCard(ids[0], false, false);
    EXPECT_TRUE(element(ids[0])->state().selected);
    EXPECT_FALSE(element(ids[1])->state().selected);
    h.studio->selectCard(ids[1], false, true);
    EXPECT_TRUE(element(ids[0])->state().selected);
    EXPECT_TRUE(element(ids[1])->state().selected);
    EXPECT_FALSE(element(ids[2])->state().selected);

    // The default action opens the thought at its first capture.
    QAccessibleActionInterface* actions = element(ids[0])->actionInterface();
    ASSERT_TRUE(actions);
    // value(0) gives an empty string when there are no actions, so a card without any fails here
    // and does not read past the end of the list.
    ASSERT_EQ(actions->actionNames().value(0), QAccessibleActionInterface::pressAction());
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(h.studio->openThoughtID(), ids[0]);
    EXPECT_EQ(h.studio->page(), Page::editor);
    EXPECT_EQ(h.studio->index(), 0);
    // A card without files opens nothing, as its click does not.
    h.studio->browse(Page::shelf);
    // Clears the thought opened by the step before; otherwise the last check could not tell
    // whether this card had opened something.
    h.studio->setOpenThoughtID(QUuid());
    element(ids[2])->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(h.studio->openThoughtID().isNull());
}

// Cards that stay slide to their new places along the list spring, a card that goes fades and shrinks
// away before it is deleted, and a card that arrives fades and grows in.
TEST_F(ShelfViewTest, AChangedListSlidesTheCardsThatStayAndFadesTheOnesThatComeAndGo) {
    // With false the changes take time, so the states in between can be looked at frame by frame.
    test::SteppedAnimator stepped(false);
    addShots(5);
    h.studio->browse(Page::shelf);
    auto view = shownView();
    render(*view);
    ASSERT_TRUE(waitUntil([&] { return thumbnailsSettled(*view); }));
    stepped.run(1);
    const QList<Thought> before = h.studio->displayed();
    // A QPointer turns null when the card is deleted, which is how its end is noticed below. The
    // card that slides stays alive, so a plain pointer will do.
    QPointer<ShelfCard> leaving = view->card(before[1].id);
    ShelfCard* card = view->card(before[2].id);
    ASSERT_TRUE(leaving && card);
    const auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) stepped.clock()->advance(1.0 / 60);
    };

    // Takes out the second card, so the one in slot 2 has to move to slot 1 while the first stays
    // where it is.
    h.shelf().move({before[1].id}, ThoughtBucket::trash, Date::now());
    ASSERT_TRUE(leaving);
    EXPECT_TRUE(leaving->isLeaving());
    EXPECT_EQ(card->place(), slot(*view, 2)) << "a slide starts where the card stood";
    // Four frames are about 0.067 s, enough to have left the start and too short to arrive, so
    // place and presence are both strictly between their ends.
    frames(4);
    EXPECT_LT(card->place().x(), slot(*view, 2).x());
    EXPECT_GT(card->place().x(), slot(*view, 1).x());
    EXPECT_EQ(card->geometry().left() + ShelfCard::kOverflow, int(std::floor(card->place().x())));
    ASSERT_TRUE(leaving);
    EXPECT_GT(leaving->presence(), 0);
    EXPECT_LT(leaving->presence(), 1);
    keepPicture(render(*view), QStringLiteral("gallery/render"), QStringLiteral("leaving"));
    stepped.run(1);
    EXPECT_EQ(card->place(), slot(*view, 1));
    // deleteLater() takes effect when its event is delivered. No event loop is running here, so
    // these events are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(leaving) << "deleted once gone";

    // A new capture arrives first and every card moves on by one.
    const QUuid added = addShots(1).first();
    ShelfCard* arriving = view->card(added);
    ASSERT_TRUE(arriving);
    EXPECT_EQ(arriving->presence(), 0);
    // A new card does not slide in: it stands in its final slot from the start, and only its
    // presence grows from 0 to 1.
    EXPECT_EQ(arriving->place(), slot(*view, 0));
    render(*view);
    ASSERT_TRUE(waitUntil([&] { return thumbnailsSettled(*view); }));
    frames(4);
    EXPECT_GT(arriving->presence(), 0);
    EXPECT_LT(arriving->presence(), 1);
    // The card was at slot 1 when the new one came, and is now on its way to slot 2.
    EXPECT_GT(card->place().x(), slot(*view, 1).x());
    keepPicture(render(*view), QStringLiteral("gallery/render"), QStringLiteral("arriving"));
    stepped.run(1);
    EXPECT_EQ(arriving->presence(), 1);
    EXPECT_EQ(card->place(), slot(*view, 2));
}

TEST_F(ShelfViewTest, UnderReduceMotionAChangedListIsInPlaceAtOnce) {
    addShots(5);
    h.studio->browse(Page::shelf);
    auto view = shownView();
    const QList<Thought> before = h.studio->displayed();
    // Relies on the fixture's own animator, made with true; no frame is advanced anywhere in this
    // test.
    QPointer<ShelfCard> leaving = view->card(before[1].id);
    ShelfCard* card = view->card(before[2].id);
    h.shelf().move({before[1].id}, ThoughtBucket::trash, Date::now());
    // The card that left may already be deleted or still be waiting for it. Either is right as
    // long as it cannot be seen.
    EXPECT_TRUE(!leaving || !leaving->isVisible());
    EXPECT_EQ(card->place(), slot(*view, 1));
    const QUuid added = addShots(1).first();
    ASSERT_TRUE(view->card(added));
    EXPECT_EQ(view->card(added)->presence(), 1);
    EXPECT_EQ(card->place(), slot(*view, 2));
}

TEST_F(ShelfViewTest, APageWhoseCardsFitShowsNoScrollBarFromItsFirstPicture) {
    // The grid is drawn (as a transition's snapshot is) before the loop turns once.
    struct Case {
        int cards;
        int height;
        int grownTo;  // 0: no second size
        bool bar;
    };
    // One row fits in 326, so the fourth card, which begins a second row, brings the bar. Two rows
    // fit in 420, so six cards lose the bar when the view grows and gain it when it shrinks.
    const Case cases[] = {
        {1, 326, 0, false},   {3, 326, 0, false},  {4, 326, 0, true},
        {6, 326, 420, false}, {6, 420, 326, true}, {40, 600, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cards << " cards, " << c.height << " then " << c.grownTo);
        // Shots stay on the Shelf from row to row and only the difference is added, so the counts
        // in the table must not go down. The second row of six adds none.
        addShots(c.cards - int(h.studio->displayed().size()));
        h.studio->browse(Page::shelf);
        ASSERT_EQ(h.studio->displayed().size(), c.cards);
        // Built without show(), unlike shownView(), so that the layout has to be right without any
        // event being delivered.
        auto view = std::make_unique<ShelfView>(*h.studio);
        view->resize(492, c.height);
        if (c.grownTo) {
            // Makes the view settle its layout at the first size, so that the second resize is a
            // real change from it.
            render(*view);
            view->resize(492, c.grownTo);
        }
        const QImage image = render(*view);
        QScrollBar* bar = view->grid()->verticalScrollBar();
        // isVisible() would be false for everything here, as the view is never shown. This asks
        // whether the bar would be visible if the view were.
        EXPECT_EQ(bar->isVisibleTo(view.get()), c.bar);
        EXPECT_EQ(bar->maximum() > 0, c.bar);
        // Without a bar the cards take the whole width.
        EXPECT_EQ(view->grid()->viewport()->width(), c.bar ? 492 - bar->width() : 492);
        if (c.cards == 1) keepPicture(image, QStringLiteral("gallery/render"), QStringLiteral("one-card"));
    }
}

TEST_F(ShelfViewTest, PicturesDrawnAheadOfTheirRowLandAsPicturesDrawnInThePaint) {
    addShots(40);
    h.studio->browse(Page::shelf);
    const QList<Thought> shown = h.studio->displayed();
    h.studio->selectCard(shown[13].id, false, false);
    // The place where both views are compared: two rows down and 40 pixels more.
    const int target = 2 * int(ShelfCard::height() + ShelfView::kSpacing) + 40;
    // The pictures at each density, every card's thumbnail come.
    const auto settle = [&](ShelfView& view, qreal ratio) {
        QImage image(view.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        // Several passes, because a paint may ask for thumbnails that arrive after it, and the
        // next pass has to draw them.
        for (int pass = 0; pass < 3; ++pass) {
            view.render(&image, {}, {}, QWidget::DrawChildren);
            EXPECT_TRUE(waitUntil([&] {
                const QList<ShelfCard*> cards = view.cards();
                return std::all_of(cards.begin(), cards.end(), [&](ShelfCard* card) {
                    // Cards outside the viewport do not hold up the wait, as this render does not
                    // draw them.
                    return !card->geometry().intersects(view.grid()->viewport()->rect()) ||
                           card->thumbnail().picture() || card->thumbnail().failed();
                });
            }));
        }
        // The passes before have drawn translucent fills onto this image. Without a fresh ground
        // they would add up and the two views would differ.
        image.fill(kShellTint);
        view.render(&image, {}, {}, QWidget::DrawChildren);
        return image;
    };
    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        // Scrolled in steps: the rows beyond the bottom edge are made while the grid stands, their
        // pictures drawn between the steps, with no paint, at the density the grid last landed in. Where
        // the render's density is not the window's, the window's own paint lands between them too, and
        // the render draws its pictures again.
        auto stepped = shownView();
        settle(*stepped, ratio);
        const bool oneDensity = ratio == stepped->devicePixelRatioF();
        QScrollBar* bar = stepped->grid()->verticalScrollBar();
        for (int y = 0; y <= target; y += 64) {
            bar->setValue(y);
            // The rows ahead are drawn when the event loop turns, so it has to be given a turn
            // after each step.
            QCoreApplication::processEvents();
            if (!oneDensity) continue;
            EXPECT_TRUE(waitUntil(
                [&] {
                    const QList<ShelfCard*> cards = stepped->cards();
                    return std::all_of(cards.begin(), cards.end(), [&](ShelfCard* card) {
                        // Cards in the viewport are let off; the wait is for those beyond the edge
                        // to have a picture of the right density before they come into view.
                        return card->geometry().intersects(stepped->grid()->viewport()->rect()) ||
                               card->drawnPicture().devicePixelRatio() == ratio;
                    });
                },
                5000))
                << "at " << y;
        }
        // The steps of 64 stop at or short of the target, so the last stretch is set exactly; an
        // offset of a few pixels would make the images differ.
        bar->setValue(target);
        // Put there at once and drawn only by the paint.
        auto direct = shownView();
        direct->grid()->verticalScrollBar()->setValue(target);
        // Compared pixel for pixel: a picture drawn ahead must not differ in position or sharpness
        // from one drawn in the paint itself.
        EXPECT_EQ(settle(*stepped, ratio), settle(*direct, ratio));
    }
}
