/*
 * Drives the workspace header as a user would and checks what its widgets show, plus a set of
 * pictures written for the eye. A typical test makes a stepped animator, then a StudioHarness,
 * puts the studio into a state and builds a Workspace on it; barOf and rowOf then reach the
 * widgets under test. The studio is the state both sides share: tests change it directly or
 * through a click or menu row, then read the result back from the widgets, the studio or the
 * stored defaults.
 */
#include "workspace/GallerySwitcher.h"
#include "workspace/MoreMenu.h"
#include "workspace/SpringHeaderBar.h"
#include "workspace/StackButton.h"
#include "workspace/StandardHeader.h"
#include "workspace/Workspace.h"

#include "kit/GlassIconButton.h"
#include "kit/KitFont.h"
#include "studio/StudioHarness.h"
#include "support/SteppedAnimator.h"

#include <QAction>
#include <QDir>
#include <QJsonValue>
#include <QMenu>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace glimmet;

namespace {

// The static_cast is unchecked, so it holds as long as header() returns a SpringHeaderBar. The row
// is reached through the bar's content with a checked cast, which gives null for a content widget
// of another type.
SpringHeaderBar* barOf(Workspace& workspace) { return static_cast<SpringHeaderBar*>(workspace.header()); }
StandardHeader* rowOf(Workspace& workspace) { return qobject_cast<StandardHeader*>(barOf(workspace)->content()); }

// A thought of `files` screenshots in `bucket`.
QUuid addThought(StudioHarness& h, int files, ThoughtBucket bucket, const QString& stem) {
    // A null id marks the first file: it is added without a thought, and the id that comes back is
    // passed along with the later files so they join the same thought. With stem "shot" and 3
    // files the names are shot0.png, shot1.png and shot2.png. Zero files return a null id.
    QUuid id;
    for (int i = 0; i < files; ++i) {
        const QString file = h.png(stem + QString::number(i) + QStringLiteral(".png"));
        id = id.isNull() ? h.shelf().add(file, std::nullopt, bucket) : h.shelf().add(file, id, bucket);
    }
    return id;
}

// Makes the given number of thoughts per bucket, each with a single screenshot. The letter and the
// index keep file names apart across buckets: the second shared thought gets r1-0.png, the second
// shelf thought s1-0.png.
void fillBuckets(StudioHarness& h, int shelf, int shared, int trash) {
    for (int i = 0; i < shelf; ++i) addThought(h, 1, ThoughtBucket::shelf, QStringLiteral("s%1-").arg(i));
    for (int i = 0; i < shared; ++i) addThought(h, 1, ThoughtBucket::shared, QStringLiteral("r%1-").arg(i));
    for (int i = 0; i < trash; ++i) addThought(h, 1, ThoughtBucket::trash, QStringLiteral("t%1-").arg(i));
}

QString folder() {
    // The macro is joined to the rest while compiling, so it has to expand to a string literal.
    // mkpath also succeeds when the folder is already there, which lets repeated runs reuse it.
    const QString path = QStringLiteral(GLIMMET_BINARY_DIR "/tests/workspace/render/header");
    QDir().mkpath(path);
    return path;
}

QImage render(QWidget& widget, QSize size) {
    widget.resize(size);
    widget.show();
    // Twice the pixels with a device pixel ratio of 2 keeps painting in the widget's own
    // coordinates: a bar 600 wide becomes an image 1200 pixels wide.
    QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(QColor(28, 28, 32));
    // DrawChildren without DrawWindowBackground leaves the widget's own background out, so the
    // dark fill above shows through behind the controls.
    widget.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

}  // namespace

TEST(HeaderBar, TheStackButtonOnThePairingStageResumesEditing) {
    // Declared before the harness and the workspace, so it is destroyed after them. The argument
    // is the reduced-motion flag, which the tab highlight test passes both ways.
    test::SteppedAnimator animator(true);
    StudioHarness h;
    const QUuid id = addThought(h, 3, ThoughtBucket::draft, QStringLiteral("shot"));
    // The thought is opened before the workspace exists, so this checks the header as first built;
    // the menu test covers a change that comes later.
    h.studio->setOpenThoughtID(id);
    Workspace workspace(*h.studio);
    ASSERT_EQ(workspace.stageMode(), StageMode::connect);
    auto* stack = qobject_cast<StackButton*>(rowOf(workspace)->leading());
    ASSERT_TRUE(stack);
    // The 3 is the number of files in the open thought, not the number of thoughts.
    EXPECT_EQ(stack->accessibleName(), QStringLiteral("Show captures, 3"));
    EXPECT_EQ(stack->toolTip(), QStringLiteral("Resume editing  Tab"));
    workspace.resize(424, 560);
    workspace.show();
    QTest::mouseClick(stack, Qt::LeftButton);
    EXPECT_EQ(h.studio->page(), Page::editor);
}

TEST(HeaderBar, TheCloseButtonHidesWithoutGoingHome) {
    test::SteppedAnimator animator(true);
    StudioHarness h;
    addThought(h, 1, ThoughtBucket::shelf, QStringLiteral("a"));
    h.studio->browse(Page::shelf);
    Workspace workspace(*h.studio);
    // The studio has to be on show before the click, or the visibility check at the end would
    // prove nothing about the button.
    h.studio->show();
    const auto buttons = rowOf(workspace)->rightGroup()->findChildren<GlassIconButton*>();
    ASSERT_FALSE(buttons.isEmpty());
    // findChildren lists siblings in child order, so this relies on the close button coming last
    // in the right group. The title check below fails if another button takes that place.
    GlassIconButton* close = buttons.last();
    EXPECT_EQ(close->title(), QStringLiteral("Hide Glimmet"));
    EXPECT_EQ(close->toolTip(), QStringLiteral("Hide  Alt+Space"));
    close->click();
    EXPECT_FALSE(h.shell->isVisible());
    EXPECT_EQ(h.studio->page(), Page::shelf) << "hidden where it was";
}

TEST(HeaderBar, TheTabHighlightSlidesOnlyInTheGalleryAndJumpsUnderReducedMotion) {
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduced motion" : "motion");
        test::SteppedAnimator animator(reduce);
        StudioHarness h;
        // The flag goes to the harness's motion settings as well as to the animator, so both agree
        // on which kind of run this is.
        h.motion->reduce = reduce;
        fillBuckets(h, 1, 1, 0);
        h.studio->browse(Page::shelf);
        Workspace workspace(*h.studio);
        workspace.resize(600, 560);
        workspace.show();
        GallerySwitcher* tabs = rowOf(workspace)->gallerySwitcher();
        ASSERT_TRUE(tabs);
        // Both positions are taken before the page changes: the highlight's starting point and the
        // left edge of the tab it should reach. Page::recent belongs to the tab at index 1.
        const qreal shelfLeft = tabs->highlight().left();
        const qreal sharedLeft = tabs->tabs()[1]->geometry().left();
        h.studio->browse(Page::recent);
        // A rebuilt header row would leave the saved pointer stale, so the test stops here before
        // using it again.
        ASSERT_EQ(rowOf(workspace)->gallerySwitcher(), tabs) << "the same switcher, so the highlight can slide";
        EXPECT_TRUE(tabs->tabs()[1]->isSelected());
        // The target moves at once in both runs; what differs is whether the drawn position jumps
        // to it or follows over several frames.
        EXPECT_EQ(tabs->highlightLeft().target(), sharedLeft);
        if (reduce) {
            EXPECT_EQ(tabs->highlight().left(), sharedLeft);
        } else {
            EXPECT_EQ(tabs->highlight().left(), shelfLeft) << "still where it was before the first frame";
            // A short step must land strictly between the two tabs, which rules out a jump. The
            // longer run then has to settle within half a pixel of the target.
            animator.run(0.05);
            EXPECT_GT(tabs->highlight().left(), shelfLeft);
            EXPECT_LT(tabs->highlight().left(), sharedLeft);
            animator.run(2);
            EXPECT_NEAR(tabs->highlight().left(), sharedLeft, 0.5);
        }
    }
}

TEST(HeaderBar, MenuRowsStayCurrentAndRunTheirCommands) {
    test::SteppedAnimator animator(true);
    StudioHarness h;
    const QUuid id = addThought(h, 1, ThoughtBucket::draft, QStringLiteral("shot"));
    Workspace workspace(*h.studio);
    MoreMenu* menu = barOf(workspace)->findChild<MoreMenu*>();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->action(QStringLiteral("Move to Shelf")), nullptr);

    // The workspace is already built and the menu is never opened, so the new row can appear only
    // if the menu follows the studio's changes.
    h.studio->setOpenThoughtID(id);
    QAction* save = menu->action(QStringLiteral("Move to Shelf"));
    ASSERT_TRUE(save) << "refilled on the change, not only when opened";
    // action() finds the row by its title, although the row's text also carries a tab and the key.
    EXPECT_EQ(save->text(), QStringLiteral("Move to Shelf\tCtrl+S"));
    EXPECT_EQ(save->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    QAction* discard = menu->action(QStringLiteral("Discard Entire Draft"));
    ASSERT_TRUE(discard);
    EXPECT_EQ(discard->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Backspace));

    // The page is awaited rather than read straight after the trigger, so the command may finish
    // later. Rows are looked up again afterwards because the menu's content depends on the page.
    menu->action(QStringLiteral("Show Trash"))->trigger();
    waitUntil([&] { return h.studio->page() == Page::trash; });
    EXPECT_EQ(h.studio->page(), Page::trash);
    EXPECT_TRUE(menu->action(QStringLiteral("Show Shelf")));
    EXPECT_EQ(menu->action(QStringLiteral("Show Trash")), nullptr);
}

TEST(HeaderBar, TheLiveSourceMenuSwitchesTheSource) {
    test::SteppedAnimator animator(true);
    StudioHarness h;
    // An attached USB device with an active stream and a ready phone together give the two live
    // sources that the title's menu needs.
    h.usb->attach({UsbDevice{QStringLiteral("usb-1"), QStringLiteral("Ada’s iPhone")}});
    h.usb->picture.markDirectStreamActive(QSize(1179, 2556));
    h.phone->become(WirelessPhase::ready);
    Workspace workspace(*h.studio);
    ASSERT_EQ(workspace.stageMode(), StageMode::live);
    ASSERT_GE(h.studio->liveSources().size(), 2);
    // Looks the menu up anew on each call, so the checks after the switch read the current rows
    // and not actions kept from before it.
    const auto rows = [&] {
        QMenu* menu = rowOf(workspace)->title()->findChild<QMenu*>();
        return menu ? menu->actions() : QList<QAction*>();
    };
    ASSERT_EQ(rows().size(), 2);
    EXPECT_EQ(rowOf(workspace)->title()->toolTip(), QStringLiteral("Switch connected device  D"));
    QStringList titles;
    for (QAction* row : rows()) titles << row->text();
    EXPECT_EQ(titles, (QStringList{"iPhone · Wi-Fi", "Ada’s iPhone · USB"}));

    const bool wasUSB = h.studio->usingUSB();
    // The test does not assume which source starts out current. Row 0 is the companion and row 1
    // the USB device, so if USB is in use the other row is 0.
    QAction* other = rows()[wasUSB ? 0 : 1];
    EXPECT_FALSE(other->isChecked());
    other->trigger();
    EXPECT_NE(h.studio->usingUSB(), wasUSB);
    EXPECT_TRUE(rows()[wasUSB ? 0 : 1]->isChecked()) << "the check follows the current source";
    EXPECT_FALSE(rows()[wasUSB ? 1 : 0]->isChecked());
}

TEST(HeaderBar, AutoLaunchFlipsTheWishAndStoresItsNewValue) {
    test::SteppedAnimator animator(true);
    StudioHarness h;
    Workspace workspace(*h.studio);
    MoreMenu* menu = barOf(workspace)->findChild<MoreMenu*>();
    // The wish has to start out false: the first run turns it on and the second turns it off.
    // Comparing the stored value each time catches a store made before the flip, which would lag
    // one step behind.
    for (const bool expected : {true, false}) {
        menu->run({MoreCommand::Kind::toggleAutoLaunch, {}, Page::home});
        EXPECT_EQ(h.devBoost().autoLaunchCompanion(), expected);
        EXPECT_EQ(h.defaults.value(DudodezevAzuze::kAutoLaunchKey), QJsonValue(expected));
    }
}

TEST(HeaderBar, KeyTextsBecomeTheKeysOfThisDesktop) {
    // The key texts use glyphs for some keys: ⌫ must become Backspace and ↩ Return, while letters
    // and the comma pass through as they are.
    const std::pair<const char*, QKeySequence> cases[] = {
        {"Ctrl+,", QKeySequence(Qt::CTRL | Qt::Key_Comma)},
        {"Ctrl+S", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"Ctrl+⌫", QKeySequence(Qt::CTRL | Qt::Key_Backspace)},
        {"Ctrl+Shift+⌫", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backspace)},
        {"Alt+↩", QKeySequence(Qt::ALT | Qt::Key_Return)},
        {"Ctrl+Q", QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {"", QKeySequence()},
    };
    for (const auto& [text, keys] : cases) {
        SCOPED_TRACE(text);
        // The glyphs take several bytes each, so the text has to be decoded as UTF-8 before it is
        // parsed.
        EXPECT_EQ(MoreMenu::keySequence(QString::fromUtf8(text)), keys);
    }
}

// Pictures to look at: the header on each stage, and the menu on three pages.
TEST(HeaderBar, Renders) {
    ASSERT_TRUE(KitFont::ensureLoaded());
    // arrange runs on the harness before the workspace is built. springHeight, when set, is
    // applied afterwards, and name also becomes the picture's file name.
    struct Case {
        const char* name;
        std::function<void(StudioHarness&)> arrange;
        std::optional<double> springHeight;
    };
    const auto usb = [](StudioHarness& h) {
        h.usb->attach({UsbDevice{QStringLiteral("usb-1"), QStringLiteral("Ada’s iPhone")}});
        h.usb->picture.markDirectStreamActive(QSize(1179, 2556));
    };
    const Case cases[] = {
        {"connect-stack",
         [](StudioHarness& h) {
             h.studio->setOpenThoughtID(addThought(h, 3, ThoughtBucket::draft, QStringLiteral("d")));
         },
         std::nullopt},
        {"live-usb-shelf-5",
         [&](StudioHarness& h) {
             fillBuckets(h, 5, 0, 0);
             usb(h);
         },
         std::nullopt},
        {"gallery-0-5-120",
         [](StudioHarness& h) {
             // A trash count of 120 is above 99, so this picture shows a badge that no longer
             // spells out its number.
             fillBuckets(h, 0, 5, 120);
             h.studio->browse(Page::recent);
         },
         std::nullopt},
        {"editor",
         [](StudioHarness& h) {
             fillBuckets(h, 120, 0, 0);
             h.studio->open(addThought(h, 2, ThoughtBucket::draft, QStringLiteral("e")), true, 0);
         },
         std::nullopt},
        {"editor-writing",
         [](StudioHarness& h) {
             h.studio->open(addThought(h, 1, ThoughtBucket::draft, QStringLiteral("e")), true, 0);
             h.studio->setWriting(true);
         },
         std::nullopt},
        {"help-over-trash",
         [](StudioHarness& h) {
             // The page is chosen first and the help panel opened over it, since the panel's title
             // depends on the page below.
             h.studio->browse(Page::trash);
             h.studio->setShortcuts(true);
         },
         std::nullopt},
        {"recording-half-collapsed",
         [](StudioHarness& h) {
             h.phone->become(WirelessPhase::ready);
             h.phone->startRecordingAt(0);
         },
         35.0},
        {"half-collapsed-after-take",
         [&](StudioHarness& h) {
             fillBuckets(h, 5, 0, 0);
             usb(h);
         },
         35.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::SteppedAnimator animator(true);
        StudioHarness h;
        h.motion->reduce = true;
        c.arrange(h);
        Workspace workspace(*h.studio);
        // Set after the workspace is built but before sizeHint is read, so the picture is measured
        // with the spring already in place.
        if (c.springHeight) h.studio->barSprings().setHeader(*c.springHeight);
        SpringHeaderBar* bar = barOf(workspace);
        const QImage image = render(*bar, QSize(600, bar->sizeHint().height()));
        // Nothing compares the pixels. The check fails only when the file cannot be written.
        EXPECT_TRUE(image.save(folder() + u'/' + QLatin1String(c.name) + QStringLiteral(".png")));
    }

    struct MenuCase {
        const char* name;
        std::function<void(StudioHarness&)> arrange;
    };
    const MenuCase menus[] = {
        {"menu-home",
         [](StudioHarness& h) {
             h.studio->setOpenThoughtID(addThought(h, 2, ThoughtBucket::draft, QStringLiteral("d")));
             h.phone->setKnown(true);
         }},
        {"menu-editor",
         [](StudioHarness& h) {
             h.studio->open(addThought(h, 2, ThoughtBucket::draft, QStringLiteral("e")), true, 0);
         }},
        {"menu-trash",
         [](StudioHarness& h) {
             const QUuid id = addThought(h, 1, ThoughtBucket::trash, QStringLiteral("t"));
             h.studio->browse(Page::trash);
             h.studio->selectCard(id, false, false);
         }},
    };
    for (const MenuCase& c : menus) {
        SCOPED_TRACE(c.name);
        test::SteppedAnimator animator(true);
        StudioHarness h;
        c.arrange(h);
        Workspace workspace(*h.studio);
        MoreMenu* menu = barOf(workspace)->findChild<MoreMenu*>();
        // The order matters: the rows are filled for the arranged state, then the style is
        // applied, and only then is the menu measured. An earlier sizeHint could belong to other
        // rows or another font.
        menu->refill();
        menu->menu()->ensurePolished();
        menu->menu()->adjustSize();
        const QImage image = render(*menu->menu(), menu->menu()->sizeHint());
        // render() has shown the menu, so it is hidden again before the next case.
        menu->menu()->hide();
        EXPECT_TRUE(image.save(folder() + u'/' + QLatin1String(c.name) + QStringLiteral(".png")));
    }
}
