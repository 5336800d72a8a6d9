/*
 * Pops up a real menu, grabs it as an image and counts red pixels row by row to see which actions
 * are painted as destructive. The mark is set on single actions, and being disabled overrides it.
 */
#include "kit/DestructiveMenuStyle.h"

#include "kit/KitFont.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

// Pixels of the row that are clearly red: strong red, weak green and blue.
int redPixels(const QImage& image, const QRect& row) {
    int count = 0;
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.left(); x <= row.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The comparison adds 0 or 1. Red 200 with green and blue at 60 counts; with green at
            // 120 it does not, since the limit is 100. Grey never passes.
            count += c.red() > 150 && c.green() < c.red() / 2 && c.blue() < c.red() / 2;
        }
    return count;
}

TEST(DestructiveMenuStyleTest, OnlyEnabledDestructiveRowsAreRed) {
    KitFont::ensureLoaded();
    QMenu menu;
    DestructiveMenuStyle::install(&menu);
    QAction* copy = menu.addAction(QStringLiteral("Copy"));
    menu.addSeparator();
    QAction* trash = menu.addAction(QStringLiteral("Move to Trash"));
    DestructiveMenuStyle::markDestructive(trash);
    // Same text, other action: the row, not its text, decides.
    QAction* twin = menu.addAction(QStringLiteral("Move to Trash"));
    QAction* greyed = menu.addAction(QStringLiteral("Delete Permanently"));
    DestructiveMenuStyle::markDestructive(greyed);
    greyed->setEnabled(false);
    menu.popup(QPoint(0, 0));
    const QImage image = menu.grab().toImage().convertToFormat(QImage::Format_RGB32);
    menu.close();
    image.save(QStringLiteral("/tmp/kit-destructive-menu.png"));

    const struct {
        QAction* action;
        bool red;
    } rows[] = {{copy, false}, {trash, true}, {twin, false}, {greyed, false}};
    const qreal ratio = image.devicePixelRatio();
    for (const auto& row : rows) {
        const QRect geometry = menu.actionGeometry(row.action);
        // Action geometry is in logical units but the image is in device pixels. At a ratio of 2,
        // a row starting at y 30 starts at image row 60.
        const QRect pixels(geometry.topLeft() * ratio, geometry.size() * ratio);
        // Up to ten red pixels are tolerated, so a few stray ones do not make a row red.
        EXPECT_EQ(redPixels(image, pixels) > 10, row.red) << row.action->text().toStdString();
    }
    EXPECT_TRUE(DestructiveMenuStyle::isDestructive(trash));
    EXPECT_FALSE(DestructiveMenuStyle::isDestructive(copy));
    // A null action is accepted and counts as not destructive.
    EXPECT_FALSE(DestructiveMenuStyle::isDestructive(nullptr));
}

}  // namespace
