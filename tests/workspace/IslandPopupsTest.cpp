/*
 * Renders the island's popups into images and tells dark from light by the share of pixels above a
 * lightness threshold. One test pops up the more menu and the menus nested in it; the other sends
 * tooltip events to a widget of the island and to a plain window in turn. Both hand their pictures
 * to IslandScene::save, so a missed threshold can be looked at.
 */
#include "workspace/IslandScene.h"
#include "workspace/MoreMenu.h"

#include "kit/DarkToolTips.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

// The share of pixels in `area` of `image` lighter than `lightness`.
double lightShare(const QImage& image, const QRect& area, int lightness) {
    int light = 0, all = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x, ++all)
            light += image.pixelColor(x, y).lightness() > lightness;
    // An area without pixels counts as 0 instead of dividing by zero.
    return all ? double(light) / all : 0;
}

QImage shown(QWidget& popup) { return popup.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// The tooltip label on show, if any.
QWidget* toolTipLabel() {
    // Qt keeps its tooltip label's class private, so it can only be recognised by class name among
    // the top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible()) return w;
    return nullptr;
}

}  // namespace

// Every menu over the island is a dark panel with light rows, whatever the desktop's popups look like.
TEST(IslandPopups, MenusOverTheIslandAreDark) {
    test::IslandScene scene;
    MoreMenu* more = scene.find<MoreMenu>();
    ASSERT_TRUE(more);
    more->refill();
    QList<QMenu*> menus{more->menu()};
    // findChildren searches the whole object tree, so submenus of submenus are checked too.
    menus += more->menu()->findChildren<QMenu*>();
    for (QMenu* menu : menus) {
        SCOPED_TRACE(menu->title().toStdString());
        ASSERT_FALSE(menu->actions().isEmpty());
        menu->popup(QPoint(0, 0));
        const QImage image = shown(*menu);
        menu->close();
        test::IslandScene::save(
            image, QStringLiteral("menu-%1").arg(menu->title().isEmpty() ? QStringLiteral("more") : menu->title()));
        EXPECT_LT(lightShare(image, image.rect(), 160), 0.2) << "a light panel";
        // The two bounds work together: a 200 by 300 menu has 60000 pixels, of which fewer than
        // 12000 but more than 300 must be light. The lower bound catches a panel that is dark but
        // blank.
        EXPECT_GT(lightShare(image, image.rect(), 160), 0.005) << "no light text on it";
    }
}

// The one shared tooltip label takes the island's dark look over the island and the desktop's elsewhere,
// in either order.
TEST(IslandPopups, ToolTipsFollowTheViewTheyAreFor) {
    test::IslandScene scene;
    scene.render();
    QWidget outside;
    outside.setToolTip(QStringLiteral("Outside"));
    outside.resize(120, 40);
    outside.show();
    QWidget* inside = nullptr;
    for (QWidget* w : scene.workspace->findChildren<QWidget*>())
        if (!w->toolTip().isEmpty() && w->isVisible()) inside = w;
    ASSERT_TRUE(inside);
    ASSERT_TRUE(DarkToolTips::isDark(inside));
    ASSERT_FALSE(DarkToolTips::isDark(&outside));
    // The island comes twice, so the label has to turn from dark to light and back again.
    const struct {
        const char* name;
        QWidget* view;
        bool dark;
    } cases[] = {{"island", inside, true}, {"window", &outside, false}, {"island again", inside, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Sent straight to the widget, the event needs no hovering pointer and no wait.
        QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), c.view->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(c.view, &help);
        QWidget* label = toolTipLabel();
        ASSERT_TRUE(label);
        const QImage image = shown(*label);
        test::IslandScene::save(image, QStringLiteral("tooltip-%1").arg(QLatin1String(c.name)));
        // Two pixels are cut off on each side, which keeps the label's edge out of the count.
        const QRect inner = image.rect().adjusted(2, 2, -2, -2);
        EXPECT_EQ(lightShare(image, inner, 128) < 0.5, c.dark);
        QToolTip::hideText();
    }
}
