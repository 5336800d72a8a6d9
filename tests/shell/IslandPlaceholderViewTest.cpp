/*
 * Checks the placeholder island as a view on the Studio: the status line it picks, the size it
 * reports back when shown, and the context menu request it hands to a callback.
 */
#include "shell/IslandPlaceholderView.h"

#include "studio/StudioHarness.h"

#include <QContextMenuEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace glimmet;

TEST(IslandPlaceholderView, TheStatusLineShowsInfoThenTheShortcutProblemThenTheSession) {
    StudioHarness h;
    IslandPlaceholderView view(*h.studio, {});
    // Each message is set while the earlier ones still stand, so each check shows the newer source
    // outranking the rest, from the lowest rank to the highest.
    h.phone->become(WirelessPhase::listening, QStringLiteral("Waiting for iPhone"));
    EXPECT_EQ(view.statusText(), QStringLiteral("Waiting for iPhone"));
    h.studio->setShortcutIssue(QStringLiteral("⌥Space is in use. Choose another shortcut."));
    EXPECT_EQ(view.statusText(), QStringLiteral("⌥Space is in use. Choose another shortcut."));
    h.studio->setInfo(QStringLiteral("Select a thought first."));
    EXPECT_EQ(view.statusText(), QStringLiteral("Select a thought first."));
}

TEST(IslandPlaceholderView, ReportsItsLayoutOnceWhenShown) {
    StudioHarness h;
    // Starts from another size, so that 356 by 386 can only have come from the view being shown.
    h.studio->setIslandSize(QSizeF(500, 120));
    IslandPlaceholderView view(*h.studio, {});
    view.resize(356, 386);
    view.show();
    EXPECT_EQ(h.studio->islandSize(), QSizeF(356, 386));
    // Attached after the first show, so it counts only what hiding and showing again at the same
    // size would report.
    QSignalSpy changed(h.studio.get(), &Studio::islandSizeChanged);
    view.hide();
    view.show();
    EXPECT_EQ(changed.count(), 0);

    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(19, 20, 25));
    // DrawChildren leaves out the window background, so the image is filled with a dark colour
    // first. The picture is saved for viewing and nothing is asserted on it.
    view.render(&image, {}, {}, QWidget::DrawChildren);
    image.save(QStringLiteral(GLIMMET_BINARY_DIR "/tests/shell/island-placeholder.png"));
}

TEST(IslandPlaceholderView, ItsContextMenuIsTheTrayMenuForDesktopsWithoutATray) {
    StudioHarness h;
    QList<QPoint> asked;
    IslandPlaceholderView view(*h.studio, [&](const QPoint& at) { asked << at; });
    view.resize(356, 386);
    // Local and global positions differ on purpose: the callback must receive the global one,
    // (510, 620), not (10, 20).
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 20), QPoint(510, 620));
    QCoreApplication::sendEvent(&view, &event);
    EXPECT_EQ(asked, QList<QPoint>{QPoint(510, 620)});
}
